/*
 * Writes an export source as CSV: a header line, then the rows fetched a chunk at a time, with
 * each line ended by CR LF and each field quoted only when it needs to be. Progress is reported
 * after each chunk. A false answer abandons the save file, so whatever file was at the path before
 * stays as it was.
 */
#include "results/ResultExport.h"

#include <QSaveFile>

namespace {
// Example: the text a"b holds a quote, so the quote is doubled and the whole field wrapped, giving
// "a""b"; a field without comma, quote or line break passes unchanged as UTF-8.
QByteArray CsvField(const QString& text)
{
    QByteArray field = text.toUtf8();
    if (field.contains(',') || field.contains('"') || field.contains('\n') || field.contains('\r'))
        field = '"' + field.replace('"', "\"\"") + '"';
    return field;
}

QByteArray CsvLine(const QStringList& fields)
{
    QByteArray line;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += ',';
        line += CsvField(fields[i]);
    }
    return line + "\r\n";
}
} // namespace

QString ExportCancelledText()
{
    return QStringLiteral("cancelled");
}

bool ExportCsv(const QString& path, const ExportSource& source, QString* error, const ExportProgress& progress)
{
    // Written beside the target and moved over it at the end: a failed export never
    // leaves half a file in place of an earlier one.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    file.write(CsvLine(source.Headers));
    for (int first = 0; first < source.RowCount; first += ExportChunkRows) {
        QByteArray block;
        for (const QStringList& row : source.Fetch(first, qMin(ExportChunkRows, source.RowCount - first)))
            block += CsvLine(row);
        file.write(block);
        // The last chunk may be shorter than ExportChunkRows, so the count reported is capped at
        // RowCount, and the final call always reports RowCount of RowCount.
        if (progress && !progress(qMin(source.RowCount, first + ExportChunkRows), source.RowCount)) {
            file.cancelWriting();
            if (error)
                *error = ExportCancelledText();
            return false;
        }
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}
