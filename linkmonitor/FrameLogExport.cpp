/*
 * Writes the rows a FrameLogModel shows into a file, as CSV or as aligned text. SaveFrameLog walks
 * from row -1, where RowTexts yields the column titles, through every data row the ring still
 * holds, turning each into a list of cell texts. CSV lines are written as they come; text output
 * first gathers all lines to measure the column widths. The file goes through QSaveFile, so the
 * target is not replaced until commit succeeds.
 */
#include "linkmonitor/FrameLogExport.h"

#include "linkmonitor/FrameLogModel.h"

#include <QSaveFile>
#include <QStringList>
#include <vector>

FrameExportFormat ExportFormatForPath(const QString& path)
{
    // The check ignores case, so "LOG.TXT" is text; any other ending, or none, gives CSV.
    return path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? FrameExportFormat::Text
                                                                       : FrameExportFormat::Csv;
}

QString CsvField(const QString& text)
{
    // Outer blanks are found by comparing with the trimmed text, so " 5" is quoted and keeps its
    // space.
    const bool quote = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"'))
                       || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                       || text.trimmed() != text;
    if (!quote)
        return text;
    QString escaped = text;
    // Inner quotes are doubled: a"b is written as "a""b".
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

namespace {
QString CsvLine(const QStringList& fields)
{
    QStringList quoted;
    for (const QString& field : fields)
        quoted << CsvField(field);
    // Each line ends in CR LF, whatever the platform.
    return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

QStringList RowTexts(const FrameLogModel& model, int row)
{
    QStringList texts;
    for (int column = 0; column < FrameLogModel::ColumnCount; ++column)
        texts << (row < 0 ? model.columnTitle(column) : model.cellText(row, column));
    return texts;
}

QString TextLine(const QStringList& fields, const std::vector<int>& widths)
{
    QString line;
    for (int column = 0; column < fields.size(); ++column) {
        const bool last = column + 1 == fields.size();
        // Every column except the last is padded to its widest text plus two blanks: with a width
        // of 4, "TX" becomes "TX" followed by four blanks. The last column is not padded, so lines
        // carry no trailing blanks.
        line += last ? fields[column] : fields[column].leftJustified(widths[size_t(column)] + 2);
    }
    return line + QLatin1Char('\n');
}
} // namespace

bool SaveFrameLog(const FrameLogModel& model, const QString& path, FrameExportFormat format, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const int rows = model.rowCount();
    // Rows whose frames the ring has let go of since the table's last refresh are left
    // out: their slots hold the newest frames, which would land first, out of order.
    const auto held = [&model](int row) { return row < 0 || model.isRowHeld(row); };
    if (format == FrameExportFormat::Csv) {
        for (int row = -1; row < rows; ++row)
            if (held(row))
                file.write(CsvLine(RowTexts(model, row)).toUtf8());
    } else {
        // Aligned columns need every text's width first.
        std::vector<QStringList> lines;
        lines.reserve(size_t(rows) + 1);
        std::vector<int> widths(FrameLogModel::ColumnCount, 0);
        for (int row = -1; row < rows; ++row) {
            if (!held(row))
                continue;
            lines.push_back(RowTexts(model, row));
            for (int column = 0; column < FrameLogModel::ColumnCount; ++column)
                widths[size_t(column)] = std::max(widths[size_t(column)], int(lines.back()[column].size()));
        }
        for (const QStringList& line : lines)
            file.write(TextLine(line, widths).toUtf8());
    }
    // Write failures also surface here, since QSaveFile replaces the target only on commit. On
    // failure the old file stays as it was.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
