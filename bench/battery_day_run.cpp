// A 24-hour battery discharge at 1 A, logged every second, run against a manual clock:
// the battery window's run engine talks to the simulated load through the real serial
// path; each simulated second the load's clock moves on, one voltage-and-current reading
// and one capacity reading are taken and the due row is logged into the result store.
// Between two logged seconds the plot receives as many further points as the polling
// would deliver (about 25 a second). Prints the time per logged row, the file size, the
// resident memory at the end and the replot time of the whole curve.
//   bench_battery_day_run [hours] [plot points per second] [logging interval in seconds]
// With TAUREX_SCREENSHOT_DIR set, also saves pictures of the finished curve with a cursor
// (battery_en.png, battery_zh.png) into that folder.

#include "bench/BenchApplication.h"
#include "bench/BenchMeasures.h"
#include "bench/BenchPercentile.h"
#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "battery/BatteryClock.h"
#include "battery/BatteryPlot.h"
#include "battery/BatteryRowLog.h"
#include "battery/BatteryRunEngine.h"
#include "battery/BatteryTest_Unit.h"
#include "battery/BatteryWindowHost.h"
#include "charts/PlotToolStrip.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"
#include "ui/Language.h"

#include <qcustomplot.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

namespace {

// The result store, timing each append.
class TimedRowLog : public BatteryRowLog {
public:
    explicit TimedRowLog(const QString& folder) : store_(folder) {}
    bool Open(const QString& name, QString* error) override { return store_.Open(name, error); }
    bool IsOpen() const override { return store_.IsOpen(); }
    bool Append(const BatteryResultRow& row, QString* error) override
    {
        QElapsedTimer t;
        t.start();
        const bool ok = store_.Append(row, error);
        micros.push_back(double(t.nsecsElapsed()) / 1000.0);
        return ok;
    }
    void Close() override { store_.Close(); }
    QString Path() const { return store_.Path(); }
    std::vector<double> micros;

private:
    ResultStoreRowLog store_;
};

class BenchHost : public BatteryWindowHost {
public:
    explicit BenchHost(QString folder) : folder_(std::move(folder)) {}
    void ResendConsoleSetValue() override {}
    QString ProgramFolder() const override { return folder_; }

private:
    QString folder_;
};

void SaveScreenshots(TBatteryTestForm& form, const QString& folder)
{
    BatteryPlot* plot = form.Plot();
    PlotToolStrip* strip = plot->toolStrip();
    form.show();
    plot->resumeTracking();
    strip->cursor(2)->attachToChannel(BatteryPlot::VoltageChannel);
    strip->ImageCursorXYClick();
    strip->cursor(2)->setPointer(0, plot->canvas()->xAxis->range().lower + 0.62 * plot->canvas()->xAxis->range().size());
    strip->ImageCursorXClick();
    for (const auto& [language, name] : {std::pair{quint8(1), "battery_en.png"}, std::pair{quint8(0), "battery_zh.png"}}) {
        UILanguage = language;
        InstallLanguage(language);
        QApplication::processEvents();
        plot->redrawNow();
        QApplication::processEvents();
        const QString path = QDir(folder).filePath(QString::fromLatin1(name));
        form.grab().save(path);
        std::printf("screenshot             %s\n", qPrintable(path));
    }
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const double hours = argc > 1 ? std::max(0.01, QString::fromLocal8Bit(argv[1]).toDouble()) : 24.0;
    const int pointsPerSecond = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 25;
    const int seconds = int(hours * 3600);
    const int interval = argc > 3 ? std::clamp(QString::fromLocal8Bit(argv[3]).toInt(), 1, 86400) : 1;

    QTemporaryDir folder;
    IniPath = QDir(folder.path()).filePath(QStringLiteral("syscfg.ini"));
    UILanguage = 1;
    SetMessageHandler([](MessageKind, const QString&, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return MessageAnswer::Ok;
    });

    // A 30 Ah battery, so a day at 1 A leaves it at 20 % and its voltage falling.
    SimConfig config;
    config.device = SimDefaultDevice(SimDeviceKind::Battery);
    config.device.capacityAh = 30;
    LoadSimulator sim(config);
    sim.setManualClock(true);
    if (!sim.start()) {
        std::fprintf(stderr, "the simulated load did not start\n");
        return 1;
    }
    SystemPara.CommPort = sim.portPath();
    LoadLink link;
    link.InitCommPara();
    if (!CommOK) {
        std::fprintf(stderr, "no link to the simulated load\n");
        return 1;
    }
    DelayMsUntil([] { return LoadStatus.Voltage > 1; }, 3000);

    BatteryTestParaStru para;
    para.CheckSafeVoltage = false;
    para.CheckRunTime = true;
    para.RunTimeH = 99;
    para.SaveTimeRate = interval;
    para.TestDBName = QStringLiteral("DayRun");
    para.Rows[0] = {QStringLiteral("1"), QStringLiteral("86400")};
    WriteBatteryTestPara(QString(), para);

    ManualBatteryClock clock;
    TimedRowLog log(folder.path());
    BenchHost host(folder.path());
    TBatteryTestForm form(link, host, nullptr, &clock, &log);
    form.resize(1014, 702);
    form.ButtonStartClick();
    if (!BatteryTestRunning) {
        std::fprintf(stderr, "the run did not start\n");
        return 1;
    }
    BatteryRunEngine& engine = form.Engine();
    BatteryPlot* plot = form.Plot();

    // The bench takes the readings itself, one pair per simulated second: it holds the line,
    // so no poll goes out meanwhile.
    link.HoldLine();
    const double rssBefore = ResidentMiB();
    QElapsedTimer wall;
    wall.start();
    double lastCapacity = LoadStatus.Capacity, lastVoltage = LoadStatus.Voltage, lastCurrent = LoadStatus.Current;
    for (int s = 1; s <= seconds; ++s) {
        clock.Advance(1000);
        sim.advance(1.0);
        WaitReply(200);
        link.SendLoadReadUI(200);
        link.SendLoadReadBatteryCapacity(200);
        // The points the polling would have delivered during that second.
        for (int k = 1; k < pointsPerSecond; ++k) {
            const double f = double(k) / pointsPerSecond;
            plot->addReading(lastCapacity + f * (LoadStatus.Capacity - lastCapacity),
                             lastVoltage + f * (LoadStatus.Voltage - lastVoltage),
                             lastCurrent + f * (LoadStatus.Current - lastCurrent));
        }
        lastCapacity = LoadStatus.Capacity;
        lastVoltage = LoadStatus.Voltage;
        lastCurrent = LoadStatus.Current;
        engine.TimerSaveTimeTimer();
        engine.TimerTestEndConditionTimer();
        engine.TimerGetRunTimeTimer();
        if (s % 3600 == 0)
            std::fprintf(stderr, "%2d h: %d rows, %.1f s\n", s / 3600, engine.RowsWritten(), wall.elapsed() / 1000.0);
    }
    const double loopSeconds = wall.elapsed() / 1000.0;
    link.ReleaseLine();

    plot->resumeTracking();
    plot->redrawNow();
    std::vector<double> replots;
    for (int i = 0; i < 10; ++i) {
        QElapsedTimer t;
        t.start();
        plot->canvas()->replot(QCustomPlot::rpImmediateRefresh);
        replots.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double rssEnd = ResidentMiB();
    const QString dbPath = log.Path();
    const int rows = engine.RowsWritten();
    form.ButtonStopClick();
    const qint64 fileBytes = QFileInfo(dbPath).size();

    std::printf("simulated run          %.1f h at 1 A, rows every %d s\n", seconds / 3600.0, interval);
    std::printf("rows logged            %d (not written: %d)\n", rows, engine.RowsNotWritten());
    std::printf("capacity at the end    %.5f Ah, voltage %.4f V\n", LoadStatus.Capacity, LoadStatus.Voltage);
    std::printf("time per logged row    median %.0f us, 99th percentile %.0f us, max %.0f us (insert and commit)\n",
                Percentile(log.micros, 0.5), Percentile(log.micros, 0.99), Percentile(log.micros, 1.0));
    std::printf("time per second of run %.2f ms (two readings over the serial path, %d plot points, the row)\n",
                loopSeconds * 1000.0 / seconds, pointsPerSecond);
    std::printf("result file            %.2f MiB (%.0f bytes a row)\n", fileBytes / (1024.0 * 1024.0),
                rows > 0 ? double(fileBytes) / rows : 0.0);
    std::printf("plot points            %d per channel\n", plot->pointCount());
    std::printf("replot of the curve    median %.1f ms, max %.1f ms\n", Percentile(replots, 0.5), Percentile(replots, 1.0));
    std::printf("resident memory        %.1f MiB at the end (%.1f MiB before the run's loop)\n", rssEnd, rssBefore);

    const QString shots = qEnvironmentVariable("TAUREX_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        SaveScreenshots(form, shots);
    return 0;
}
