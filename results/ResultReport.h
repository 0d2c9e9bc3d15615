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

// The type size and column widths of a report, in report pixels (96 per inch), measured
// for one printer resolution. Measuring every cell of a large report takes seconds, so the
// worker that reads the rows measures them too and the window thread only paints.
struct ReportLayout {
    int Resolution = 0;   // dots per inch the widths were measured for; 0 = not measured
    int CellPixels = 0;   // pixel size of the cells' and the header's type
    QVector<double> Widths;
};

struct ReportTable {
    QString Title;
    QStringList Headers;
    QVector<QStringList> Rows;
    ReportLayout Layout;
};

// The report of every row the query found, with titles and headings of the language
// (0 Chinese, 1 English).
// `progress` hears the rows read so far after each chunk; when it returns false the
// building stops there (the report is then incomplete and must not be used).
ReportTable BuildResultReport(const ResultQuery& query, quint8 language,
                              const std::function<bool(int rowsDone, int rowCount)>& progress = {});

// The layout of the report on A4 portrait with 10 mm margins at `resolution` dots per inch:
// each column as wide as its label with its spaces or its widest cell, plus a little air, in
// the largest type from 13 down to 7 pixels that lets the table fit the page width; a table
// still too wide is narrowed to the page. Needs no printer and runs on any thread.
ReportLayout MeasureReportLayout(const ReportTable& report, int resolution);
// The resolution of the printers the report is printed and previewed on.
int ReportPrinterResolution();

// Sets the printer to A4 portrait with 10 mm margins and paints the report onto it.
void PaintReport(QPrinter& printer, const ReportTable& report);
// Writes the report as a PDF file; false when the file cannot be written.
bool WriteReportPdf(const QString& path, const ReportTable& report);
// The preview window with its print button (printer or PDF file through the print dialog).
void PreviewReport(const ReportTable& report, QWidget* parent);
// Prints at once on the default printer, without a dialog. False (nothing printed) when
// the system has no printer.
bool PrintReportNow(const ReportTable& report);
