/*
 * Turns the rows of a ResultQuery into a ReportTable and paints that table onto A4 pages through a
 * QPrinter, for PDF files, the preview window and direct printing. BuildResultReport reads the
 * query in chunks and fills the title, headers and rows. MeasureReportLayout works out the type
 * size and column widths for one resolution without a printer. PaintReport reuses report.Layout
 * when its resolution and page width match the printer's; otherwise it measures again, then paints
 * page after page. WriteReportPdf, PreviewReport and PrintReportNow each set up a printer and then
 * call PaintReport.
 */
#include "results/ResultReport.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtMath>
#include <numeric>

namespace {
// Column labels of the report, as wide as their spaces make them.
const QStringList kAutoTestLabels[2] = {
    {QStringLiteral("    日期    "), QStringLiteral(" 工作模式 "), QStringLiteral("   设置值   "),
     QStringLiteral("   测量项   "), QStringLiteral("   实际值   "), QStringLiteral("   最大值   "),
     QStringLiteral("   最小值   "), QStringLiteral("    通过    ")},
    {QStringLiteral("  DateTime  "), QStringLiteral(" TestMode "), QStringLiteral("  SetValue  "),
     QStringLiteral(" Meas. Item "), QStringLiteral("Actual Value"), QStringLiteral(" Max Value  "),
     QStringLiteral(" Min Value  "), QStringLiteral("    Pass    ")}};
// Four battery columns, matching the four fields copied for each battery row in BuildResultReport;
// index 0 is Chinese and index 1 is English.
const QStringList kBatteryLabels[2] = {
    {QStringLiteral("              日期              "), QStringLiteral("     电压(V)    "),
     QStringLiteral("     电流(A)    "), QStringLiteral("     容量(AH)   ")},
    {QStringLiteral("            DateTime            "), QStringLiteral("   Voltage(V)   "),
     QStringLiteral("   Current(A)   "), QStringLiteral("  Capacity(AH)  ")}};

// Added as the last header only when the query has a station.
const QString kStationLabel[2] = {QStringLiteral("    工位    "), QStringLiteral("  Station  ")};

// Rows fetched per FetchRows call. Progress is heard after each chunk: 10000 rows give calls at
// 4000, 8000 and 10000, because qMin clamps the last one.
constexpr int ChunkRows = 4000;

QFont ReportFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

const QColor kHeaderBackground(255, 200, 80);   // yellow-orange

// Shared by PaintReport, which sets it on the printer, and ReportPage, which measures with it, so
// measured and painted widths agree.
QPageLayout ReportPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

// The printable area of the page in report pixels (96 per inch).
QRectF ReportPage(int resolution)
{
    // At 1200 dpi the scale is 12.5. A4 is 210 mm wide, less 20 mm of margins, leaving 190 mm,
    // which is about 718 report pixels.
    const double scale = resolution / 96.0;
    const QRectF paper = ReportPageLayout().paintRectPixels(resolution);
    return QRectF(0, 0, paper.width() / scale, paper.height() / scale);
}

ReportLayout MeasureLayout(const ReportTable& report, int resolution, double pageWidth)
{
    // An image of the printer's resolution measures type as the printer does, and unlike a
    // printer it may be used off the window thread.
    QImage device(1, 1, QImage::Format_Mono);
    // 1200 dpi gives qRound(1200 / 0.0254) = 47244 dots per meter.
    const int dotsPerMeter = qRound(resolution / 0.0254);
    device.setDotsPerMeterX(dotsPerMeter);
    device.setDotsPerMeterY(dotsPerMeter);
    ReportLayout layout;
    layout.Resolution = resolution;
    const int columns = report.Headers.size();
    layout.Widths.resize(columns);
    double total = 0;
    // Stops at the first size whose widths fit the page. If 7 px is still too wide, the loop ends
    // with total above pageWidth.
    for (int pixels = 13; pixels >= 7; --pixels) {
        layout.CellPixels = pixels;
        const QFontMetricsF headerMetrics(ReportFont(pixels, true), &device);
        const QFontMetricsF cellMetrics(ReportFont(pixels, false), &device);
        for (int c = 0; c < columns; ++c)
            layout.Widths[c] = headerMetrics.horizontalAdvance(report.Headers[c]) + 8;
        // A short row leaves its missing columns at their current width, and cells beyond the
        // header count are ignored.
        for (const QStringList& row : report.Rows)
            for (int c = 0; c < columns && c < row.size(); ++c)
                layout.Widths[c] = qMax(layout.Widths[c], cellMetrics.horizontalAdvance(row[c]) + 8);
        total = std::accumulate(layout.Widths.begin(), layout.Widths.end(), 0.0);
        if (total <= pageWidth)
            break;
    }
    // Every width shrinks by the same factor; a total of 800 on a 718 px page gives 0.8975.
    // Painting then elides text that no longer fits.
    if (total > pageWidth) {
        for (double& w : layout.Widths)
            w *= pageWidth / total;
    }
    return layout;
}
} // namespace

int ReportPrinterResolution()
{
    return QPrinter(QPrinter::HighResolution).resolution();
}

ReportLayout MeasureReportLayout(const ReportTable& report, int resolution)
{
    return MeasureLayout(report, resolution, ReportPage(resolution).width());
}

ReportTable BuildResultReport(const ResultQuery& query, quint8 language,
                              const std::function<bool(int rowsDone, int rowCount)>& progress)
{
    // Any language value other than 0 gives English.
    const int lang = language == 0 ? 0 : 1;
    ReportTable report;
    if (query.Kind() == ResultKind::AutoTest) {
        report.Title = lang == 0 ? QStringLiteral("自动测试记录") : QStringLiteral("AUTOTEST DATA REPORT");
        report.Headers = kAutoTestLabels[lang];
    } else {
        report.Title = lang == 0 ? QStringLiteral("电池测试记录") : QStringLiteral("BATTERY TEST DATA REPORT");
        report.Headers = kBatteryLabels[lang];
    }
    // Rows of the server name their station in a last column; a Go/NoGo run is one
    // station's, so two benches' runs of the same second stay apart.
    const bool withStation = query.HasStation();
    // Field 0 is DateTimeStr, so the station follows the kind's columns. For AutoTest, 8 columns
    // put it at field 9; for Battery it is field 4.
    const int station = KindInfo(query.Kind()).Columns.size() + 1;
    if (withStation)
        report.Headers << kStationLabel[lang];
    QString previous;
    QString previousStation;
    int number = 0;
    // RowCount is read again on each pass, and chunks start at multiples of ChunkRows.
    for (int first = 0; first < query.RowCount(); first += ChunkRows) {
        for (const QStringList& f : query.FetchRows(first, ChunkRows)) {
            QStringList row;
            if (query.Kind() == ResultKind::Battery) {
                row = {f.value(0), f.value(1), f.value(2), f.value(3)};
            } else {
                // Fields: DateTimeStr, TestMode, SetValue, TestOption, RealValue, MaxValue,
                // MinValue, Delay, Pass, [Station,] AUTOINC. Delay is not printed.
                if (f.value(0) != previous || (withStation && f.value(station) != previousStation)) {
                    // A run heading line has the date-time in the first cell, the station in the
                    // last when present, and every other cell empty. A change of date-time or
                    // station between neighbouring rows starts a new heading and restarts step
                    // numbers at 1.
                    QStringList line(report.Headers.size(), QString());
                    line[0] = f.value(0);
                    if (withStation)
                        line.last() = f.value(station);
                    report.Rows.append(line);
                    previous = f.value(0);
                    previousStation = f.value(station);
                    number = 1;
                }
                // The date column carries the step number. Field 7 (Delay) is skipped, and field 8
                // (Pass) fills the last printed column.
                row = {QString::number(number), f.value(1), f.value(2), f.value(3), f.value(4), f.value(5),
                       f.value(6), f.value(8)};
                ++number;
            }
            if (withStation)
                row << f.value(station);
            report.Rows.append(row);
        }
        // A false answer stops after the current chunk, and the partial report is returned as it
        // stands.
        if (progress && !progress(qMin(query.RowCount(), first + ChunkRows), query.RowCount()))
            break;
    }
    return report;
}

void PaintReport(QPrinter& printer, const ReportTable& report)
{
    // Set before begin so the page painted on is the one ReportPage assumes.
    printer.setPageLayout(ReportPageLayout());
    QPainter painter;
    // If the printer cannot start, nothing is painted; WriteReportPdf then judges by the file's
    // existence and size.
    if (!painter.begin(&printer))
        return;
    // Paint in report pixels (96 per inch) whatever the printer's resolution.
    const double scale = printer.resolution() / 96.0;
    painter.scale(scale, scale);
    // A printer may keep wider margins than asked for; its own page counts.
    const QRectF paper = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRectF page(0, 0, paper.width() / scale, paper.height() / scale);

    const QFont titleFont = ReportFont(22, true);
    const QFont footFont = ReportFont(11, false);
    // Reuses the stored layout only for the same resolution and page width. A printer with wider
    // margins than asked for gives a narrower page, so the table is measured again here.
    const bool measured = report.Layout.Resolution == printer.resolution()
        && qFuzzyCompare(page.width(), ReportPage(printer.resolution()).width());
    const ReportLayout layout = measured ? report.Layout : MeasureLayout(report, printer.resolution(), page.width());
    const QVector<double>& widths = layout.Widths;
    const int columns = report.Headers.size();
    const QFont headerFont = ReportFont(layout.CellPixels, true);
    const QFont cellFont = ReportFont(layout.CellPixels, false);
    const double total = std::accumulate(widths.begin(), widths.end(), 0.0);
    painter.setFont(cellFont);
    const QFontMetricsF cellMetrics(painter.font());
    // Centres the table on the page; after scaling to fit, total equals the page width and left
    // equals page.left().
    const double left = page.left() + (page.width() - total) / 2;
    // The cell line height plus 8 px, rounded up to whole report pixels.
    const double rowHeight = qCeil(cellMetrics.height() + 8);
    const double titleHeight = 56;
    const double footHeight = 28;

    int rowIndex = 0;
    int pageNumber = 1;
    const int rowCount = report.Rows.size();
    do {
        double y = page.top();
        // The title appears only on page 1: 56 px in all, 44 px of them holding the text.
        if (pageNumber == 1) {
            painter.setFont(titleFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(page.left(), y, page.width(), titleHeight - 12), Qt::AlignCenter, report.Title);
            y += titleHeight;
        }
        // Header row on every page.
        painter.setFont(headerFont);
        double x = left;
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(x, y, widths[c], rowHeight);
            painter.fillRect(cell, kHeaderBackground);
            painter.setPen(Qt::black);
            painter.drawRect(cell);
            painter.drawText(cell, Qt::AlignCenter, report.Headers[c]);
            x += widths[c];
        }
        y += rowHeight;
        painter.setFont(cellFont);
        // Keeps 28 px free at the foot for the page number.
        const double bottom = page.bottom() - footHeight;
        // Rows go on while a whole row still fits above the foot space.
        while (rowIndex < rowCount && y + rowHeight <= bottom) {
            const QStringList& row = report.Rows[rowIndex++];
            x = left;
            for (int c = 0; c < columns; ++c) {
                const QRectF cell(x, y, widths[c], rowHeight);
                painter.drawRect(cell);
                painter.drawText(cell, Qt::AlignCenter,
                                 cellMetrics.elidedText(row.value(c), Qt::ElideRight, widths[c] - 4));
                x += widths[c];
            }
            y += rowHeight;
        }
        painter.setFont(footFont);
        painter.drawText(QRectF(page.left(), page.bottom() - footHeight, page.width(), footHeight), Qt::AlignCenter,
                         QString::number(pageNumber));
        // A new page is started only while rows remain. Because of the do-while, an empty report
        // still prints one page with the title, header and page number 1.
        if (rowIndex < rowCount) {
            printer.newPage();
            ++pageNumber;
        }
    } while (rowIndex < rowCount);
    painter.end();
}

bool WriteReportPdf(const QString& path, const ReportTable& report)
{
    // Removes any earlier file so the final check sees only this run's output.
    QFile::remove(path);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    PaintReport(printer, report);
    return QFile::exists(path) && QFile(path).size() > 0;
}

void PreviewReport(const ReportTable& report, QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(report.Title);
    // The lambda holds the report by reference, which stays valid because exec is modal and
    // returns before this function does.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&report](QPrinter* target) { PaintReport(*target, report); });
    preview.exec();
}

bool PrintReportNow(const ReportTable& report)
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        return false;
    // Paints with no dialog; true only means a default printer existed and painting was run.
    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    PaintReport(printer, report);
    return true;
}
