// A large battery result file: 1 000 000 rows (one a second for eleven and a half days).
// Prints the time to query one day (86 400 rows) and show it in the query window, to
// scroll the grid to its end, to export that day to .xlsx and CSV, then to export every
// row to .docx, .xlsx and CSV with the memory the process held at most meanwhile and the
// longest time the window's event loop went without turning (exports run on a worker),
// the time to lay out the day's report (its column widths, measured on the worker), and
// the time of one periodic insert while the file is that large.
#include "bench/BenchApplication.h"
#include "bench/BenchMeasures.h"
#include "results/QueryBattTestForm_Unit.h"
#include "results/ExportDestination.h"
#include "results/ResultExport.h"
#include "results/ResultReport.h"
#include "results/ResultStore.h"

#include <QApplication>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int TotalRows = 1000000;
const QDateTime Start(QDate(2024, 3, 4), QTime(12, 0, 0));

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double Ms(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e6; }

// Fills the file the way a week of logging would, in one transaction to save time here.
bool FillFile(const QString& path)
{
    const QString name = QStringLiteral("bench_fill");
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        ok = db.open() && db.transaction();
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO TestBattery(DateTimeStr,ReadVoltage,ReadCurrent,Capacity) VALUES(?,?,?,?)"));
        for (int i = 0; ok && i < TotalRows; ++i) {
            insert.bindValue(0, ResultDateTimeText(Start.addSecs(i)));
            insert.bindValue(1, ResultReadingText(12.8 - i * 4e-6));
            insert.bindValue(2, ResultReadingText(2.0 + (i % 7) * 1e-4));
            insert.bindValue(3, ResultCapacityText(i * 2.0 / 3600));
            ok = insert.exec();
        }
        insert = QSqlQuery();
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

struct ExportFigures {
    double ms = 0;
    double peakMiB = 0;       // resident memory at most while the export ran
    double longestGapMs = 0;  // longest pause of the window's event loop
    double longestGapEndMs = 0;   // when it ended, counted from the click
    double longestGapBusyMs = 0;  // CPU time the window's thread itself used in that pause
    double megabytes = 0;
    bool ok = false;
};

// Clicks an export button and turns the event loop until the worker is done, sampling
// the resident memory and the time between two turns of a 5 ms timer.
ExportFigures TimedExport(TQueryBattTestForm& form, void (ResultQueryForm::*click)())
{
    ExportFigures figures;
    QElapsedTimer timer;
    timer.start();
    QElapsedTimer sinceTick;
    sinceTick.start();
    // A pause with little CPU of the window's thread in it is the machine's scheduler
    // (other processes, the worker), not work done on the window's thread.
    double cpuAtTick = CpuSeconds(RUSAGE_THREAD);
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double gap = sinceTick.nsecsElapsed() / 1e6;
        const double cpuNow = CpuSeconds(RUSAGE_THREAD);
        if (gap > figures.longestGapMs) {
            figures.longestGapMs = gap;
            figures.longestGapEndMs = Ms(timer);
            figures.longestGapBusyMs = (cpuNow - cpuAtTick) * 1000;
        }
        figures.peakMiB = std::max(figures.peakMiB, ResidentMiB());
        cpuAtTick = cpuNow;
        sinceTick.restart();
    });
    tick.start(5);
    (form.*click)();
    figures.longestGapMs = sinceTick.nsecsElapsed() / 1e6;   // the click itself
    figures.longestGapEndMs = Ms(timer);
    figures.longestGapBusyMs = (CpuSeconds(RUSAGE_THREAD) - cpuAtTick) * 1000;
    cpuAtTick = CpuSeconds(RUSAGE_THREAD);
    sinceTick.restart();
    while (form.WorkRunning())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    tick.stop();
    figures.ms = Ms(timer);
    figures.peakMiB = std::max(figures.peakMiB, ResidentMiB());
    figures.ok = !form.LastExportPath().isEmpty() && QFileInfo::exists(form.LastExportPath());
    figures.megabytes = QFileInfo(form.LastExportPath()).size() / 1048576.0;
    return figures;
}

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTemporaryDir folder;
    qputenv("TMPDIR", folder.path().toLocal8Bit());   // the exports land here
    SetExportedFileOpener([](const QString&) {});
    // The save dialog takes the file it offers (in the temporary folder above).
    SetExportFileChooser([](QWidget*, const QString&, const QString& proposed, const QString&) { return proposed; });

    BatteryResultLog log;
    if (log.Open(folder.path(), QStringLiteral("Week")) != SaveResult::Saved) {
        std::printf("cannot create the battery file: %s\n", qPrintable(log.LastError()));
        return 1;
    }
    const QString path = log.Path();
    log.Close();
    QElapsedTimer timer;
    timer.start();
    if (!FillFile(path)) {
        std::printf("cannot fill the battery file\n");
        return 1;
    }
    std::printf("battery file: %d rows, %.1f MB, filled in %.0f ms\n", TotalRows,
                QFileInfo(path).size() / 1048576.0, Ms(timer));

    // One day in the middle of the week, as an operator would pick it.
    TQueryBattTestForm form(folder.path());
    form.Timer1Timer();
    form.show();
    Settle();
    const QDate day = Start.date().addDays(2);
    form.findChild<QDateEdit*>(QStringLiteral("bsSkinDateEdit1"))->setDate(day);
    form.findChild<QDateEdit*>(QStringLiteral("bsSkinDateEdit2"))->setDate(day);
    form.findChild<QTimeEdit*>(QStringLiteral("bsSkinTimeEdit1"))->setTime(QTime(0, 0, 0));
    form.findChild<QTimeEdit*>(QStringLiteral("bsSkinTimeEdit2"))->setTime(QTime(23, 59, 59));
    auto* grid = form.findChild<QTableView*>(QStringLiteral("AdvStringGrid1"));

    timer.restart();
    form.findChild<QPushButton*>(QStringLiteral("ButtonQuery"))->click();
    grid->viewport()->repaint();
    Settle();
    const double queryMs = Ms(timer);
    std::printf("query one day and show it: %d rows in %.0f ms\n", form.Model().rowCount(), queryMs);

    timer.restart();
    grid->scrollToBottom();
    grid->viewport()->repaint();
    Settle();
    const double scrollMs = Ms(timer);
    const int lastRow = form.Model().rowCount() - 1;
    std::printf("scroll the grid to its end: %.1f ms (last row %s %s)\n", scrollMs,
                qPrintable(form.Model().index(lastRow, 0).data().toString()),
                qPrintable(form.Model().index(lastRow, 1).data().toString()));

    timer.restart();
    int fetched = 0;
    for (int first = 0; first < form.Model().rowCount(); first += ExportChunkRows)
        fetched += form.Model().VisibleRows(first, ExportChunkRows).size();
    std::printf("read the day's rows from the file: %d rows in %.0f ms\n", fetched, Ms(timer));

    // The report's page layout: measured on the worker with the rows, no longer when painting.
    {
        const ReportTable report = form.CurrentReport();
        timer.restart();
        const ReportLayout layout = MeasureReportLayout(report, ReportPrinterResolution());
        std::printf("lay out the day's report (on the worker): %d rows in %.0f ms, type %d px\n",
                    int(report.Rows.size()), Ms(timer), layout.CellPixels);
    }

    const ExportFigures dayXlsx = TimedExport(form, &ResultQueryForm::ButtonSaveToXLSClick);
    std::printf("export the day to .xlsx: %.0f ms (%.1f MB)%s\n", dayXlsx.ms, dayXlsx.megabytes, dayXlsx.ok ? "" : " FAILED");
    const ExportFigures dayCsv = TimedExport(form, &ResultQueryForm::ButtonSaveToCSVClick);
    std::printf("export the day to CSV: %.0f ms (%.1f MB)%s\n", dayCsv.ms, dayCsv.megabytes, dayCsv.ok ? "" : " FAILED");

    // Every row of the file.
    form.findChild<QDateEdit*>(QStringLiteral("bsSkinDateEdit1"))->setDate(Start.date());
    form.findChild<QDateEdit*>(QStringLiteral("bsSkinDateEdit2"))->setDate(Start.date().addDays(30));
    timer.restart();
    form.findChild<QPushButton*>(QStringLiteral("ButtonQuery"))->click();
    Settle();
    std::printf("query every row: %d rows in %.0f ms; resident memory now %.0f MiB\n", form.Model().rowCount(), Ms(timer),
                ResidentMiB());
    const std::pair<const char*, void (ResultQueryForm::*)()> exports[] = {
        {".docx", &ResultQueryForm::ButtonSaveToDOCClick},
        {".xlsx", &ResultQueryForm::ButtonSaveToXLSClick},
        {"CSV", &ResultQueryForm::ButtonSaveToCSVClick},
    };
    for (const auto& [name, click] : exports) {
        const ExportFigures all = TimedExport(form, click);
        std::printf("export %d rows to %s: %.0f ms (%.1f MB)%s; peak resident %.0f MiB; longest event-loop gap %.1f ms "
                    "(ending %.0f ms after the click; window thread busy %.1f ms of it)\n",
                    form.Model().rowCount(), name, all.ms, all.megabytes, all.ok ? "" : " FAILED", all.peakMiB,
                    all.longestGapMs, all.longestGapEndMs, all.longestGapBusyMs);
    }

    // Periodic inserts into the large file, each committed to disk on its own.
    if (log.Open(folder.path(), QStringLiteral("Week")) != SaveResult::Saved) {
        std::printf("cannot open the battery file for logging\n");
        return 1;
    }
    std::vector<double> inserts;
    for (int i = 0; i < 30; ++i) {
        timer.restart();
        if (!log.Append({Start.addSecs(TotalRows + i), 11.2, 2.0, 333.3}))
            std::printf("insert failed: %s\n", qPrintable(log.LastError()));
        inserts.push_back(Ms(timer));
    }
    log.Close();
    std::sort(inserts.begin(), inserts.end());
    std::printf("one periodic insert (30 inserts): median %.2f ms, slowest %.2f ms\n", inserts[inserts.size() / 2],
                inserts.back());
    std::printf("peak memory: %.0f MB\n", PeakRssMb());
    return 0;
}
