#pragma once
// The printed report of a query: a title on the first page, one table of the rows found
// (header row on every page, cells centred and framed), the page number at the foot of
// every page; A4 portrait with 10 mm margins. Go/NoGo rows are grouped by run: a line with
// the run's date-time, then its steps numbered from 1. Battery rows are listed one by one.

#include "results/ResultQuery.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class QPrinter;
class QWidget;

struct ReportTable {
    QString Title;
    QStringList Headers;
    QVector<QStringList> Rows;
};

// The report of every row the query found, with titles and headings of the language
// (0 Chinese, 1 English).
// `progress` hears the rows read so far after each chunk; when it returns false the
// building stops there (the report is then incomplete and must not be used).
ReportTable BuildResultReport(const ResultQuery& query, quint8 language,
                              const std::function<bool(int rowsDone, int rowCount)>& progress = {});

// Sets the printer to A4 portrait with 10 mm margins and paints the report onto it.
void PaintReport(QPrinter& printer, const ReportTable& report);
// Writes the report as a PDF file; false when the file cannot be written.
bool WriteReportPdf(const QString& path, const ReportTable& report);
// The preview window with its print button (printer or PDF file through the print dialog).
void PreviewReport(const ReportTable& report, QWidget* parent);
// Prints at once on the default printer, without a dialog. False (nothing printed) when
// the system has no printer.
bool PrintReportNow(const ReportTable& report);
