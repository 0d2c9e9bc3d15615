// A large battery result file: 600 000 rows (one a second for almost a week). Prints the
// time to query one day (86 400 rows) and show it in the query window, to scroll the grid
// to its end, to export that day to .xlsx and CSV, and the time of one periodic insert
// while the file is that large.
#include "bench/BenchApplication.h"
#include "results/QueryBattTestForm_Unit.h"
#include "results/ResultExport.h"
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

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int TotalRows = 600000;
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

    timer.restart();
    form.ButtonSaveToXLSClick();
    const double xlsxMs = Ms(timer);
    std::printf("export the day to .xlsx: %.0f ms (%.1f MB)\n", xlsxMs,
                QFileInfo(form.ExportPath(QStringLiteral("xlsx"))).size() / 1048576.0);
    timer.restart();
    form.ButtonSaveToCSVClick();
    const double csvMs = Ms(timer);
    std::printf("export the day to CSV: %.0f ms (%.1f MB)\n", csvMs,
                QFileInfo(form.ExportPath(QStringLiteral("csv"))).size() / 1048576.0);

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
