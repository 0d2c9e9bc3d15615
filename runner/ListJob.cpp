/*
 * Runs one mode's LIST table without a window through ProgramRunEngine, the job standing in as its
 * FeatureHost. Run picks the mode, builds the editor from the global ProgramPara, sets the engine
 * up for a single continuous run or N loop passes, then waits in the event loop until the engine
 * stops. Handlers turn a lost link or a stop signal into the engine's Stop click and forward each
 * reading as progress. The planned length from PassMs drives the remaining time in the gauge
 * callback. The summary gives the mode, the step count, the passes done and whether the input was
 * ever seen on.
 */
#include "runner/ListJob.h"

#include "app/DataStru.h"
#include "app/Waits.h"
#include "link/LoadLink.h"
#include "program/ProgramEditor.h"
#include "program/ProgramRunEngine.h"
#include "program/ProgramTableModel.h"
#include "runner/RunnerLanguage.h"
#include "runner/RunnerProgress.h"
#include "runner/StopSignals.h"

#include <QJsonObject>
#include <QObject>
#include <limits>

ListJob::ListJob(LoadLink& link, const RunnerOptions& options, RunnerProgress& progress, StopSignals& stop)
    : link_(link)
    , options_(options)
    , progress_(progress)
    , stop_(stop)
{
}

ListJob::~ListJob()
{
    delete engine_;
    delete editor_;
}

qint64 ListJob::PassMs(const ProgramEditor& editor)
{
    const ProgramTableModel& model = editor.Model();
    qint64 total = 0;
    // Each row costs its delay cell's interval plus the engine's fixed TickLeadMs, summed over
    // rows 1 … StepCount.
    for (int row = 1; row <= model.StepCount(); ++row)
        total += ProgramRunEngine::StepIntervalMs(model.Text(row, ProgramTableModel::ColumnDelay)) +
                 ProgramRunEngine::TickLeadMs;
    return total;
}

void ListJob::SetGaugeProgressPara(bool visible, double)
{
    if (!visible || !engine_ || !editor_)
        return;
    // Step is the editor's current row and pass is the engine's completed passes plus one;
    // remaining time is clamped at 0 once the plan is overrun.
    const int steps = editor_->Model().StepCount();
    const int step = editor_->CurrentRow();
    const int pass = engine_->CompletedPasses() + 1;
    const double elapsedS = clock_.elapsed() / 1000.0;
    progress_.Step(QStringLiteral("list"), step, steps, pass, elapsedS,
                   std::max<qint64>(0, plannedMs_ - clock_.elapsed()) / 1000.0);
}

QString ListJob::ModeText(int mode)
{
    static const char* const names[] = {"CV", "CC", "CR", "CW"};
    // Any number outside 1 … 4 is shown as the number itself, for example 0 gives "0".
    return mode >= 1 && mode <= 4 ? QLatin1String(names[mode - 1]) : QString::number(mode);
}

int ListJob::Run()
{
    // The mode: as asked, else the one the load is in (the window shows that mode's table).
    const int mode = options_.mode != 0 ? options_.mode : int(LoadStatus.Mode);
    // mode 0 means --mode was not given; the chosen mode is written back to the global LoadStatus
    // before the editor is built for it.
    LoadStatus.Mode = quint8(mode);
    editor_ = new ProgramEditor(ProgramPara);
    editor_->SetProgramPara(mode);
    // Index 2 with --loop, 1 for a single continuous run.
    editor_->SetRunListModeIndex(options_.loops > 0 ? 2 : 1);
    engine_ = new ProgramRunEngine(*editor_, link_, *this);
    engine_->SetOwner(LoadOwner::JobRunner);
    engine_->SetLoopPasses(options_.loops);

    const int passes = std::max(1, options_.loops);
    // loops 0 counts as one pass; for example, a 3000 ms pass with --loop 4 plans FirstStepDelayMs
    // + 12000 ms.
    plannedMs_ = ProgramRunEngine::FirstStepDelayMs + PassMs(*editor_) * passes;
    clock_.start();

    bool lost = false;
    // A program run with the input off changes set values while no current flows: the
    // summary says so.
    bool inputWasOn = LoadStatus.InputOn;
    const QMetaObject::Connection watch = QObject::connect(&link_, &LoadLink::statusBarChanged, [&] {
        // Acts only while the engine runs; lost is set so the exit code reports LoadLost even
        // though the engine stops normally.
        if (!CommOK && engine_->IsRunning()) {
            lost = true;
            engine_->ButtonProgramStopClick();
        }
    });
    const QMetaObject::Connection readings = QObject::connect(&link_, &LoadLink::readingDecoded, [&](quint32) {
        inputWasOn = inputWasOn || LoadStatus.InputOn;
        progress_.Reading(LoadStatus.Voltage, LoadStatus.Current, LoadStatus.Power, clock_.elapsed() / 1000.0);
    });
    const QMetaObject::Connection stopping = QObject::connect(&stop_, &StopSignals::stopRequested, [&] {
        engine_->ButtonProgramStopClick();
    });

    engine_->ButtonProgramRunClick();
    // If the engine is not running right after the click it never started: no wait, and the run
    // ends as LoadLost.
    const bool started = engine_->IsRunning();
    if (started)
        DelayMsUntilCondition(std::numeric_limits<int>::max(), [&] { return !engine_->IsRunning(); });
    // The handlers capture locals by reference and must be gone before Run returns.
    QObject::disconnect(watch);
    QObject::disconnect(readings);
    QObject::disconnect(stopping);

    int code = RunnerExit::Done;
    QString result = QStringLiteral("done");
    // A stop signal outranks a lost link; neither applies means Done.
    if (stop_.StopRequested()) {
        code = RunnerExit::Interrupted;
        result = QStringLiteral("interrupted");
        progress_.Message(RunnerText("stopped by a signal at step %1; the load is handed back",
                                     "在步骤 %1 被信号停止；负载已交还")
                              .arg(editor_->CurrentRow()));
    } else if (lost || !started || !CommOK) {
        code = RunnerExit::LoadLost;
        result = QStringLiteral("load lost");
        progress_.Message(RunnerText("the load was lost at step %1", "在步骤 %1 与负载的连接中断").arg(editor_->CurrentRow()));
    }
    const int steps = editor_->Model().StepCount();
    // With --loop the engine's count is reported; otherwise a single run counts as one pass only
    // when it ended as Done.
    const int passesDone = options_.loops > 0 ? engine_->CompletedPasses() : (code == 0 ? 1 : 0);
    inputWasOn = inputWasOn || LoadStatus.InputOn;
    // The note is added only when the run started and no reading ever showed the input on.
    const QString inputOffNote = inputWasOn || !started
                                     ? QString()
                                     : RunnerText("; the input was off for the whole run", "；整个运行期间输入关闭");
    progress_.Summary({{QStringLiteral("job"), QStringLiteral("list")},
                       {QStringLiteral("result"), result},
                       {QStringLiteral("exit_code"), code},
                       {QStringLiteral("mode"), ModeText(mode)},
                       {QStringLiteral("steps"), steps},
                       {QStringLiteral("passes"), passesDone},
                       {QStringLiteral("elapsed_s"), clock_.elapsed() / 1000.0}},
                      RunnerText("mode %1, %2 steps, passes done: %3", "模式 %1，%2 步，完成遍数：%3")
                          .arg(ModeText(mode)).arg(steps).arg(passesDone)
                          + inputOffNote);
    if (!inputOffNote.isEmpty())
        progress_.AddToSummary({{QStringLiteral("input_off"), true}});
    return code;
}
