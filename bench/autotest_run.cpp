// A Go/NoGo run of 100 steps with 0.3 s delays against the simulated load emulating a
// 9600 baud line: the total run time against the sum of the delays (what each step costs
// on top of its delay), and how long the window stops answering at the end of the run
// while the rows are stored. The longest gap between two turns of the event loop is
// measured by a 1 ms probe timer, for the whole run and for the end of the run alone.
// Usage: bench_autotest_run [steps] [delay seconds]
#include "bench/BenchApplication.h"
#include "bench/BenchFeatureHost.h"
#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "autotest/AutoTestConsole.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/TestResultSink.h"
#include "autotest/TestTableModel.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// The result store, timed.
class TimedSink : public TestResultSink {
public:
    explicit TimedSink(const QString& folder) : store_(folder) {}
    SaveResult StoreTestRows(const QString& name, const QVector<AutoTestResultRow>& rows, const QDateTime& at) override
    {
        QElapsedTimer timer;
        timer.start();
        const SaveResult result = store_.StoreTestRows(name, rows, at);
        storeMs = timer.nsecsElapsed() / 1e6;
        storedRows = rows.size();
        return result;
    }
    double storeMs = 0;
    int storedRows = 0;

private:
    ResultStoreSink store_;
};

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int steps = argc > 1 ? std::atoi(argv[1]) : 100;
    const double delay = argc > 2 ? std::atof(argv[2]) : 0.3;

    QTemporaryDir folder;
    IniPath = folder.filePath(QStringLiteral("syscfg.ini"));
    UILanguage = 1;
    ResistanceUnit = QStringLiteral("Oh");
    QStringList messages;
    SetMessageHandler([&](MessageKind, const QString&, const QString& text) {
        messages << text;
        return MessageAnswer::Ok;
    });

    LoadSimulator sim;
    if (!sim.start()) {
        std::printf("simulated load did not start\n");
        return 1;
    }
    sim.setWireTiming(9600);
    SystemPara.CommPort = sim.portPath();
    SystemPara.CommBaud = 9600;

    LoadLink link;
    ConsoleView view;
    ConsoleController console(link, view);
    console.SetLoadOperationMode(LoadStatus.Mode);
    ConsoleForAutoTest consoleForTest(console);
    TestTableModel model;
    BenchFeatureHost host;
    TimedSink sink(folder.path());
    AutoTestEngine engine(link, model, consoleForTest, &host, &sink);

    link.InitCommPara();
    if (!CommOK) {
        std::printf("no link to the simulated load\n");
        return 1;
    }
    model.SetStepCount(steps);
    const QString delayText = QString::number(delay, 'f', 3);
    for (int step = 1; step <= steps; ++step) {
        model.SetCell(step, TestColMode, QStringLiteral("CC"));
        model.SetCell(step, TestColSet, QString::number(0.5 + 0.01 * step, 'f', 3));
        model.SetCell(step, TestColItem, QStringLiteral("C"));
        model.SetCell(step, TestColMax, QStringLiteral("5.000"));
        model.SetCell(step, TestColMin, QStringLiteral("0.000"));
        model.SetCell(step, TestColDelay, delayText);
    }

    // The probe: the longest time between two of its ticks is how long the window could
    // not have answered a click.
    QElapsedTimer clock;
    clock.start();
    qint64 lastProbe = 0;
    double longestGapMs = 0;
    double longestEndGapMs = 0;
    bool inEnd = false;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        const double gap = (now - lastProbe) / 1e6;
        lastProbe = now;
        longestGapMs = std::max(longestGapMs, gap);
        if (inEnd)
            longestEndGapMs = std::max(longestEndGapMs, gap);
        // The end of the run starts when the last step has been applied.
        inEnd = inEnd || engine.StepIndex() > steps;
    });

    QElapsedTimer run;
    lastProbe = clock.nsecsElapsed();
    probe.start();
    run.start();
    engine.ButtonTestRunClick();
    DelayMsUntil([&] { return engine.CurrentActivity() == AutoTestEngine::Activity::Idle; }, 600000);
    const double totalS = run.nsecsElapsed() / 1e9;
    probe.stop();

    const double sumS = steps * std::max(delay, 0.1);
    std::printf("Go/NoGo run, %d steps of %.3f s, simulated load at 9600 baud\n", steps, delay);
    std::printf("  total run time        %8.2f s\n", totalS);
    std::printf("  sum of the delays     %8.2f s\n", sumS);
    std::printf("  overhead              %8.2f s  (%.1f ms a step: the writes of each step and the end of the run)\n",
                totalS - sumS, 1000.0 * (totalS - sumS) / steps);
    std::printf("  store of %d rows      %8.2f ms  (one transaction; the window does not answer meanwhile)\n",
                sink.storedRows, sink.storeMs);
    std::printf("  longest event-loop gap at the end of the run  %6.2f ms\n", longestEndGapMs);
    std::printf("  longest event-loop gap during the whole run   %6.2f ms\n", longestGapMs);
    std::printf("  verdict: %s\n", messages.isEmpty() ? "(none)" : qPrintable(messages.last().replace('\n', ' ')));
    AppClosing = true;
    return 0;
}
