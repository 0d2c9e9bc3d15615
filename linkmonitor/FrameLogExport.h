#pragma once
// Saves the frame log rows a FrameLogModel shows (its filter applies), with the column
// titles of its language: as CSV (comma separated, quoted where a field needs it, UTF-8)
// or as plain text in aligned columns.

#include <QString>

class FrameLogModel;

enum class FrameExportFormat { Csv, Text };

// Text for a path ending in ".txt", CSV otherwise.
FrameExportFormat ExportFormatForPath(const QString& path);
// One CSV field: quoted when it holds a comma, a quote, a line break or outer blanks.
QString CsvField(const QString& text);
// Writes the whole file or nothing (an existing file is replaced only on success);
// false with the reason in `error`.
bool SaveFrameLog(const FrameLogModel& model, const QString& path, FrameExportFormat format, QString* error);
