#pragma once
// Exports of a query grid: spreadsheet (.xlsx), word-processor document (.docx) and CSV.
// The rows come in chunks from a source, so a day of battery samples is written without
// holding every row in memory. Each writer builds its file beside the target and puts it
// in the target's place only when it is complete (a failure or a Cancel leaves an
// earlier file as it was), and reports a failure in words. The writers touch no window:
// they run on a worker thread (ExportJob) with the rows read through a connection of
// their own.

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

struct ExportSource {
    QStringList Headers;   // the grid's header row (without the hidden column)
    int RowCount = 0;
    // Rows first ... first + count - 1, each with one text per header.
    std::function<QVector<QStringList>(int first, int count)> Fetch;
};

// Called after each chunk of rows with the rows written so far; returning false stops
// the writer, which then fails with ExportCancelledText() and leaves nothing behind.
using ExportProgress = std::function<bool(int rowsDone, int rowCount)>;
QString ExportCancelledText();

// One sheet named sheetName: the header row, then the rows. Texts that are plain decimal
// numbers become numbers showing the same decimals; the second column is 22 wide.
bool ExportXlsx(const QString& path, const QString& sheetName, const ExportSource& source, QString* error,
                const ExportProgress& progress = {});
// A bold 18-point title paragraph, then a framed table (header row repeated on every
// page); the first two columns 40 and 110 points wide; landscape or portrait A4 pages.
// The document is written as a stream through a scratch file: memory stays flat.
bool ExportDocx(const QString& path, const QString& title, const ExportSource& source, bool landscape,
                QString* error, const ExportProgress& progress = {});
// UTF-8 without byte-order mark, a header row, "," between fields, fields with a comma,
// quote or line break quoted (RFC 4180), lines ending in CR LF.
bool ExportCsv(const QString& path, const ExportSource& source, QString* error, const ExportProgress& progress = {});

// Opens an exported file with the desktop's default program (QDesktopServices). Tests put
// a recorder in its place; the previous opener is returned.
using ExportedFileOpener = std::function<void(const QString& path)>;
ExportedFileOpener SetExportedFileOpener(ExportedFileOpener opener);
void OpenExportedFile(const QString& path);

// How many rows the writers ask for at a time.
inline constexpr int ExportChunkRows = 2000;
