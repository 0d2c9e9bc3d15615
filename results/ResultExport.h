#pragma once
// Exports of a query grid: spreadsheet (.xlsx), word-processor document (.docx) and CSV.
// The rows come in chunks from a source, so a day of battery samples is written without
// holding every row in memory twice. Each writer replaces an existing file and reports a
// failure in words.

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

// One sheet named sheetName: the header row, then the rows. Texts that are plain decimal
// numbers become numbers showing the same decimals; the second column is 22 wide.
bool ExportXlsx(const QString& path, const QString& sheetName, const ExportSource& source, QString* error);
// A bold 18-point title paragraph, then a framed table (header row repeated on every
// page); the first two columns 40 and 110 points wide; landscape or portrait A4 pages.
bool ExportDocx(const QString& path, const QString& title, const ExportSource& source, bool landscape,
                QString* error);
// UTF-8 without byte-order mark, a header row, "," between fields, fields with a comma,
// quote or line break quoted (RFC 4180), lines ending in CR LF.
bool ExportCsv(const QString& path, const ExportSource& source, QString* error);

// Opens an exported file with the desktop's default program (QDesktopServices). Tests put
// a recorder in its place; the previous opener is returned.
using ExportedFileOpener = std::function<void(const QString& path)>;
ExportedFileOpener SetExportedFileOpener(ExportedFileOpener opener);
void OpenExportedFile(const QString& path);

// How many rows the writers ask for at a time.
inline constexpr int ExportChunkRows = 2000;
