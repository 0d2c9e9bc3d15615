/*
 * Writes a query's rows as a one-sheet .xlsx through libxlsxwriter when its header is found at
 * build time; otherwise the function always fails with a message. The workbook is built in
 * ExportTarget's work file and moved over the target by Commit only after workbook_close succeeds.
 * Every earlier return leaves Commit uncalled, so ExportTarget's destructor removes the work file.
 * Rows arrive ExportChunkRows at a time and are written in order, and PlainDecimals decides for
 * each cell whether it becomes a number or a text.
 */
#include "results/ResultExport.h"

#include "results/ExportTarget.h"

#include <QFile>
#include <QDir>
#include <QHash>

namespace {
// The count of decimals when the text is a plain decimal number ("-12.0315", "7"), -1
// otherwise (dates, words, exponents, very long numbers stay texts).
int PlainDecimals(const QString& text)
{
    // Examples: "-12.0315" counts 6 digits with 4 decimals and returns 4; "7" returns 0; "12." and
    // ".5" return -1 because a point needs digits both before and after it.
    int i = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    int digits = 0, decimals = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // The code-point check keeps this to ASCII 0-9, so digits of other scripts leave the cell
        // a text.
        if (c.isDigit() && c.unicode() < 128) {
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else if (c == QLatin1Char('.') && decimals < 0 && digits > 0) {
            decimals = 0;
        } else {
            return -1;
        }
    }
    // A double keeps about 15 significant digits, so longer numbers stay texts and keep every
    // digit.
    if (digits == 0 || digits > 15 || decimals == 0)
        return -1;
    return decimals < 0 ? 0 : decimals;
}
} // namespace

#if __has_include(<xlsxwriter.h>)
#include <xlsxwriter.h>
#define TAUREX_HAVE_XLSXWRITER 1
#endif

#ifdef TAUREX_HAVE_XLSXWRITER
bool ExportXlsx(const QString& path, const QString& sheetName, const ExportSource& source, QString* error,
                const ExportProgress& progress)
{
    ExportTarget target(path);
    const QByteArray file = QDir::toNativeSeparators(target.WorkPath()).toUtf8();
    QByteArray tmp = QDir::tempPath().toUtf8();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;   // rows go out in order; memory stays flat
    // options.tmpdir points into tmp's buffer, which lives until the function returns.
    options.tmpdir = tmp.data();
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book) {
        if (error)
            *error = QStringLiteral("%1 cannot be created.").arg(path);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, sheetName.toUtf8().constData());
    if (!sheet) {
        lxw_workbook_free(book);
        if (error)
            *error = QStringLiteral("Sheet name \"%1\" is not allowed.").arg(sheetName);
        return false;
    }
    lxw_format* header = workbook_add_format(book);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    lxw_format* text = workbook_add_format(book);
    format_set_align(text, LXW_ALIGN_CENTER);
    // One number format per count of decimals, so 2.500 still shows as 2.500.
    QHash<int, lxw_format*> numberFormats;
    // Every workbook_add_format call adds another format to the workbook, so each count of
    // decimals gets one and is reused: 3 gives "0.000", and 0 gives "0".
    auto numberFormat = [&](int decimals) {
        auto found = numberFormats.constFind(decimals);
        if (found != numberFormats.constEnd())
            return *found;
        lxw_format* f = workbook_add_format(book);
        format_set_align(f, LXW_ALIGN_CENTER);
        const QByteArray pattern = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
        format_set_num_format(f, pattern.constData());
        numberFormats.insert(decimals, f);
        return f;
    };
    for (int c = 0; c < source.Headers.size(); ++c) {
        // Worked widths: a header of 7 bytes gets max(9, 9) = 9; "Temperature" (11 bytes) gets 13;
        // column 1 always gets 22.
        const double width = c == 1 ? 22 : qMax(9.0, source.Headers[c].trimmed().toUtf8().size() + 2.0);
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), width, nullptr);
        worksheet_write_string(sheet, 0, lxw_col_t(c), source.Headers[c].toUtf8().constData(), header);
    }
    for (int first = 0; first < source.RowCount; first += ExportChunkRows) {
        const QVector<QStringList> rows = source.Fetch(first, qMin(ExportChunkRows, source.RowCount - first));
        for (int r = 0; r < rows.size(); ++r) {
            // The +1 is needed because row 0 holds the headers.
            const lxw_row_t row = lxw_row_t(first + r + 1);
            for (int c = 0; c < rows[r].size(); ++c) {
                const QString& cell = rows[r][c];
                const int decimals = PlainDecimals(cell);
                if (decimals >= 0)
                    worksheet_write_number(sheet, row, lxw_col_t(c), cell.toDouble(), numberFormat(decimals));
                else
                    worksheet_write_string(sheet, row, lxw_col_t(c), cell.toUtf8().constData(), text);
            }
        }
        // With RowCount 4500, the chunks start at 0, 2000 and 4000, and progress reports 2000,
        // 4000 and 4500.
        if (progress && !progress(qMin(source.RowCount, first + ExportChunkRows), source.RowCount)) {
            lxw_workbook_free(book);   // nothing is written
            if (error)
                *error = ExportCancelledText();
            return false;
        }
    }
    // The library writes the file only at close, so a failure here still leaves the target
    // untouched.
    const lxw_error result = workbook_close(book);
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(result)));
        return false;
    }
    QString why;
    // Commit discards the work file itself when the rename fails.
    if (!target.Commit(&why)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}
#else
// This variant exists so callers link the same way in a build without the library.
bool ExportXlsx(const QString& path, const QString&, const ExportSource&, QString* error, const ExportProgress&)
{
    if (error)
        *error = QStringLiteral("%1: this build has no spreadsheet writer (libxlsxwriter).").arg(path);
    return false;
}
#endif
