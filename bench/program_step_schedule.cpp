// How punctually a LIST program's steps reach the load: a continuous run of 200 steps
// with 0.1 s delays against the simulated load (in-process, real serial path through a
// pseudo-terminal, polling running), at 9600 and 115200 baud wire-time emulation. For
// every step it takes the time the load received the set-value write from the load's
// request log and compares it with the schedule of the run (first step 200 ms after Run,
// then one step every 100 ms). Prints the lateness against that schedule (mean and
// worst, ms), the drift (lateness of the last step minus that of the first: steps are due
// at absolute times, so it stays small however long the run), the step-to-step spacing,
// the writes the load received, and the CPU the process used meanwhile.
//   bench_program_step_schedule [steps]
#include "bench/BenchApplication.h"
#include "bench/BenchFeatureHost.h"
#include "bench/BenchMeasures.h"
#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "link/LoadLink.h"
#include "program/ProgramEditor.h"
#include "program/ProgramModeHandOver.h"
#include "program/ProgramRunEngine.h"
#include "program/ProgramTableModel.h"
#include "sim/LoadSimulator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

struct Figures {
    int writes = 0;
    double meanLateMs = 0;
    double worstLateMs = 0;
    double driftMs = 0;
    double meanSpacingMs = 0;
    double worstSpacingMs = 0;
    double wallMs = 0;
    double processCpuMs = 0;
    double guiThreadCpuMs = 0;
    bool ok = false;
};

Figures RunAt(int baud, int steps)
{
    Figures f;
    ResetSharedState();
    ResetConsoleFlags();
    ResetFeatureParaState();
    QTemporaryDir dir;
    IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
    UILanguage = 1;
    ResistanceUnit = QStringLiteral("Oh");
    SetMessageHandler([](MessageKind, const QString&, const QString& text) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return MessageAnswer::Ok;
    });

    LoadSimulator sim;
    QString error;
    if (!sim.start(&error)) {
        std::fprintf(stderr, "simulated load: %s\n", qPrintable(error));
        return f;
    }
    sim.setWireTiming(baud);
    sim.editState([](SimLoadState& s) { s.mode = SimMode::CC; });
    SystemPara.CommPort = sim.portPath();
    SystemPara.CommBaud = baud;

    LoadLink link;
    ConsoleView view;
    ConsoleController console(link, view);
    ProgramEditor editor(ProgramPara);
    ConnectProgramToModes(console.Modes(), editor);
    BenchFeatureHost host;
    ProgramRunEngine engine(editor, link, host);
    console.SetLoadOperationMode(LoadStatus.Mode);
    link.InitCommPara();
    if (!CommOK || LoadStatus.Mode != ModeCC) {
        std::fprintf(stderr, "no connection at %d baud\n", baud);
        return f;
    }

    editor.bsComboBoxProgramStepTotalChange(steps - 1);
    for (int step = 1; step <= steps; ++step) {
        editor.Model().SetText(step, ProgramTableModel::ColumnSet, QString::number(1 + step % 10, 'f', 3));
        editor.Model().SetText(step, ProgramTableModel::ColumnDelay, QStringLiteral("0.100"));
    }
    editor.SetRunListModeIndex(1);
    DelayMs(500);   // polling settles

    // A read put on the line just before Run marks the run's start on the load's clock.
    link.HoldLine();
    WaitReply(300);
    sim.clearLog();
    link.SendLoadReadModeAndMODEL(300);
    const double startMs = sim.requests().isEmpty() ? 0 : sim.requests().last().timeMs;
    link.ReleaseLine();

    const double cpuBefore = CpuSeconds(RUSAGE_SELF) * 1000.0;
    const double threadBefore = CpuSeconds(RUSAGE_THREAD) * 1000.0;
    QElapsedTimer wall;
    wall.start();
    engine.ButtonProgramRunClick();
    DelayMsUntil([&] { return !engine.IsRunning(); }, steps * 1000 + 10000);
    f.wallMs = double(wall.elapsed());
    f.processCpuMs = CpuSeconds(RUSAGE_SELF) * 1000.0 - cpuBefore;
    f.guiThreadCpuMs = CpuSeconds(RUSAGE_THREAD) * 1000.0 - threadBefore;

    std::vector<double> writeMs;
    for (const SimRequest& r : sim.requests())
        if (r.function == 0x10 && r.start == 0x0A00 && r.count == 3)
            writeMs.push_back(r.timeMs - startMs);
    f.writes = int(writeMs.size());
    const int compared = std::min(f.writes, steps);
    for (int k = 0; k < compared; ++k) {
        const double late = writeMs[k] - (ProgramRunEngine::FirstStepDelayMs + 100.0 * k);
        f.meanLateMs += late;
        f.worstLateMs = std::max(f.worstLateMs, late);
        if (k > 0) {
            const double spacing = writeMs[k] - writeMs[k - 1] - 100.0;
            f.meanSpacingMs += spacing;
            f.worstSpacingMs = std::max(f.worstSpacingMs, spacing);
        }
    }
    if (compared > 0) {
        f.driftMs = (writeMs[compared - 1] - (ProgramRunEngine::FirstStepDelayMs + 100.0 * (compared - 1)))
                    - (writeMs[0] - ProgramRunEngine::FirstStepDelayMs);
        f.meanLateMs /= compared;
    }
    if (compared > 1)
        f.meanSpacingMs /= compared - 1;
    f.ok = !engine.IsRunning();
    AppClosing = true;
    sim.stop();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int steps = argc > 1 ? std::clamp(std::atoi(argv[1]), 2, MaxProgramSteps) : MaxProgramSteps;

    std::printf("LIST program: %d steps of 0.1 s, continuous run, simulated load with polling\n", steps);
    std::printf("%8s %7s %12s %12s %10s %14s %14s %9s %11s %11s\n", "baud", "writes", "late mean", "late worst",
                "drift", "spacing mean", "spacing worst", "wall s", "CPU proc %", "CPU GUI %");
    for (int baud : {9600, 115200}) {
        const Figures f = RunAt(baud, steps);
        if (!f.ok) {
            std::printf("%8d run did not finish\n", baud);
            continue;
        }
        std::printf("%8d %4d/%-3d %9.1f ms %9.1f ms %7.1f ms %11.1f ms %11.1f ms %9.2f %10.1f%% %10.1f%%\n", baud,
                    f.writes, steps + 1, f.meanLateMs, f.worstLateMs, f.driftMs, f.meanSpacingMs, f.worstSpacingMs,
                    f.wallMs / 1000.0,
                    100.0 * f.processCpuMs / f.wallMs, 100.0 * f.guiThreadCpuMs / f.wallMs);
    }
    std::printf("late: write time minus schedule (Run + 200 ms + k x 100 ms); drift: last step's lateness minus the first's;\n"
                "spacing: step-to-step time minus 100 ms;\n"
                "writes: set-value writes the load received (the steps and the last step again at the end);\n"
                "CPU proc includes the simulated load's own thread.\n");
    return 0;
}
