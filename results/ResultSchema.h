#pragma once
// What a result file looks like: the two kinds (auto test, battery), their folders,
// tables and columns, the exact texts of stored values, and where a file of a given name
// lives. Shared by the store that writes rows and the query windows that read them.

#include <QDateTime>
#include <QString>
#include <QStringList>

enum class ResultKind { AutoTest, Battery };

struct ResultKindInfo {
    QString Folder;          // sub-folder of the program folder: "Test" or "Battery"
    QString Table;           // "TestGoNG" or "TestBattery"
    QStringList Columns;     // the text columns after AUTOINC and DateTimeStr
    QString DefaultName;     // file name offered by the test windows
};

const ResultKindInfo& KindInfo(ResultKind kind);

// Date-time text of a stored row, "2024-03-05 14:07:09"; milliseconds are dropped.
// Fixed-width fields, so the texts sort and compare in time order.
QString ResultDateTimeText(const QDateTime& moment);
// Set values, limits and delays: "%.3f"; readings: "%.4f"; capacity: "%.5f".
// Always "." as decimal separator, rounded (not cut) by the formatting.
QString ResultSetValueText(double value);
QString ResultReadingText(double value);
QString ResultCapacityText(double value);

// A text cell as it is stored: U+0000 removed (no database server keeps it in a text,
// and a driver may cut its statement there).
QString ResultCellText(const QString& text);

// The file name (with extension) for the name the operator typed: surrounding blanks
// removed, path separators and control characters (NUL among them) replaced by "_", a
// leading "." or ":" replaced by "_" (no hidden files, no "..", no Qt resource path), and
// cut to 200 bytes of UTF-8, so that the file always stays inside its folder and its name
// fits the file system. Quotes, spaces and Chinese characters are kept. Empty when nothing
// usable is left.
QString ResultFileName(const QString& name);
// "Test/<file>" or "Battery/<file>": the file of a name as messages show it.
QString ResultFileShownPath(ResultKind kind, const QString& name);
// Extension of result files (".db").
QString ResultFileExtension();
// Folder of a kind inside the program folder.
QString ResultFolderPath(const QString& programFolder, ResultKind kind);
// Full path of the file for a typed name; empty when the name is unusable.
QString ResultFilePath(const QString& programFolder, ResultKind kind, const QString& name);
