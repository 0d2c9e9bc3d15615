#include "autotest/AutoTestEngine.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/TimerUtil.h"
#include "app/Waits.h"
#include "autotest/AutoTestConsole.h"
#include "autotest/TestTableModel.h"
#include "control/FeatureHost.h"
#include "control/ConsoleFlags.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"
#include "link/codec/LoadCommands.h"

#include <QDateTime>

#include <algorithm>

namespace {
constexpr int WriteWaitMs = 160;      // every write of a step waits this long for its reply
constexpr int LineFreeWaitMs = 200;   // for a poll still on the line
constexpr int StopWaitMs = 200;
constexpr int FirstTickMs = 200;
constexpr int EndOfRunWaitMs = 100;
constexpr int BusyRetryMs = 5;   // a row due while a write is on the line follows it this soon

QString PassText(bool pass)
{
    return pass ? QStringLiteral("Pass") : QStringLiteral("Fail");
}

// One result row from the cells of a step (numbers read as the cells show them; the set
// value as it went to the load, held to the mode's range).
AutoTestResultRow StoredRow(const TestTableModel& model, int step)
{
    AutoTestResultRow row;
    row.TestMode = model.Cell(step, TestColMode);
    row.SetValue = TestCellValue(model.Cell(step, TestColSet));
    if (const int mode = TestStepValueMode(row.TestMode); mode != 0)
        row.SetValue = LoadControl::ClampSetValue(mode, row.SetValue);
    row.TestOption = model.Cell(step, TestColItem);
    row.RealValue = TestCellValue(model.Cell(step, TestColActual));
    row.MaxValue = TestCellValue(model.Cell(step, TestColMax));
    row.MinValue = TestCellValue(model.Cell(step, TestColMin));
    row.Delay = TestCellValue(model.Cell(step, TestColDelay));
    row.Pass = model.Cell(step, TestColPass);
    return row;
}
} // namespace

// Counts the engine's stretches of load work; when the outermost one ends after Stop was
// pressed inside it, Stop's own load work follows.
class AutoTestEngine::LoadSection {
public:
    explicit LoadSection(AutoTestEngine& engine) : engine_(engine) { ++engine_.loadSections_; }
    ~LoadSection()
    {
        if (--engine_.loadSections_ == 0 && engine_.stopPending_) {
            engine_.stopPending_ = false;
            if (!engine_.closing_)
                engine_.FinishStop();
        }
    }
    LoadSection(const LoadSection&) = delete;
    LoadSection& operator=(const LoadSection&) = delete;

private:
    AutoTestEngine& engine_;
};

AutoTestEngine::AutoTestEngine(LoadLink& link, TestTableModel& model, AutoTestConsole& console, FeatureHost* host,
                               TestResultSink* sink, QObject* parent)
    : QObject(parent)
    , link_(link)
    , control_(LoadControl::Of(link))
    , model_(model)
    , console_(console)
    , host_(host)
    , sink_(sink)
{
    TimerTest.setObjectName(QStringLiteral("TimerTest"));
    TimerTest.setTimerType(Qt::PreciseTimer);
    // Each tick arms the next one at the next row's deadline.
    TimerTest.setSingleShot(true);
    connect(&TimerTest, &QTimer::timeout, this, &AutoTestEngine::TimerTestTimer);
}

void AutoTestEngine::SetActivity(Activity activity)
{
    if (activity_ == activity)
        return;
    activity_ = activity;
    emit activityChanged(activity);
}

void AutoTestEngine::SetSelectedStep(int step)
{
    selectedStep_ = std::clamp(step, 1, model_.StepCount());
}

void AutoTestEngine::Select(int step, int topStep)
{
    SetSelectedStep(step);
    emit stepSelected(selectedStep_, std::clamp(topStep, 1, model_.StepCount()));
}

bool AutoTestEngine::WritesAbandoned() const
{
    return AppClosing || closing_ || stopPending_;
}

void AutoTestEngine::ApplyRow(int step)
{
    const QString mode = model_.Cell(step, TestColMode);
    const double value = TestCellValue(model_.Cell(step, TestColSet));
    const TestStepPlan plan = PlanTestStep(mode, value, LoadStatus.InputOn);
    if (!plan.inputOnAfter && LoadStatus.InputOn) {
        // OFF: the off command itself follows among the writes.
        LoadStatus.InputOn = false;
        console_.ShowOutputSwitch(false);
    }
    for (const TestWrite& write : plan.writes) {
        if (WritesAbandoned())
            return;
        if (write.kind == TestWrite::Float) {
            // The value and its command as two requests (the same frames the builder
            // sends), so that nothing follows once the program is closing. The value is
            // held to 0 … the mode's maximum, as everywhere else a value reaches the load.
            control_.WriteModeRegister(ModeOfSetValueRegister(write.reg), write.value, WriteWaitMs);
            if (WritesAbandoned())
                return;
        }
        link_.SendLoadWriteCMD(write.code, WriteWaitMs);
        if (write.code == LoadCommand::InputOn) {
            LoadStatus.InputOn = true;
            console_.ShowOutputSwitch(true);
        }
    }
}

double AutoTestEngine::JudgeRow(int step, bool duringRun)
{
    const double reading = ReadingForItem(model_.Cell(step, TestColItem), LoadStatus.Voltage, LoadStatus.Current,
                                          LoadStatus.Resistance, LoadStatus.Power);
    model_.SetCell(step, TestColActual, TestCellNumber(reading, 4));
    const bool pass = TestStepPasses(reading, TestCellValue(model_.Cell(step, TestColMax)),
                                     TestCellValue(model_.Cell(step, TestColMin)));
    model_.SetCell(step, TestColPass, PassText(pass));
    if (duringRun && !pass)
        AllStepsPassed = false;
    return reading;
}

bool AutoTestEngine::TakeLoad()
{
    lease_ = control_.AcquireOrTell(LoadOwner::AutoTest);
    if (!lease_)
        return false;
    lease_.OnRelease([this] {
        if (host_)
            host_->SetGaugeProgressPara(false, 0);
    });
    return true;
}

bool AutoTestEngine::StepsCanRun(int fromStep, int toStep)
{
    const std::optional<TestCellProblem> problem = model_.FirstUnrunnableCell(fromStep, toStep);
    if (!problem)
        return true;
    emit cellRefused(problem->step, problem->column);
    ShowMessage(MessageKind::Error, TestCellProblemText(*problem, UILanguage));
    return false;
}

void AutoTestEngine::ButtonTestStepClick()
{
    const int step = std::clamp(selectedStep_, 1, model_.StepCount());
    if (activity_ != Activity::Idle || !StepsCanRun(step, step) || link_.MessageDlgCommFailed() || !TakeLoad())
        return;
    SetActivity(Activity::Stepping);
    closing_ = false;
    {
        LoadSection section(*this);
        const int waitMs = SingleStepWaitMs(model_.Cell(step, TestColDelay));
        {
            LoadControl::LineUse line(control_, LineFreeWaitMs);
            ApplyRow(step);
        }
        const double maxLimit = TestCellValue(model_.Cell(step, TestColMax));
        const double minLimit = TestCellValue(model_.Cell(step, TestColMin));
        DelayMs(waitMs);
        if (AppClosing || closing_)
            return;   // the wait was cut short: no reading to judge
        const double reading = JudgeRow(step, false);

        AutoTestResultRow row = StoredRow(model_, step);
        row.TestMode = row.TestMode.trimmed().toUpper();
        row.RealValue = reading;   // at full precision
        row.MaxValue = maxLimit;
        row.MinValue = minLimit;
        row.Delay = waitMs / 1000.0;   // the time actually waited
        // A failed save skips the move to the next row.
        if (StoreRows({row}) == SaveResult::Saved) {
            if (step < model_.StepCount())
                Select(step + 1, step);
            else
                Select(1, 1);
        }
    }
    if (activity_ == Activity::Stepping)
        FinishStop();
}

void AutoTestEngine::ButtonTestRunClick()
{
    if (activity_ != Activity::Idle || !StepsCanRun(1, model_.StepCount()) || link_.MessageDlgCommFailed() ||
        !TakeLoad())
        return;
    // The protection coils are not read while the run judges readings.
    PollPlan plan;
    plan.protectionReads = false;
    lease_.SetPollPlan(plan);
    closing_ = false;
    Select(1, 1);
    TestStepIndex = 1;
    SetActivity(Activity::Running);
    if (host_)
        host_->SetGaugeProgressPara(true, 0);
    // A stale flag must not block the run's ticks.
    SetValueBusy = false;
    AllStepsPassed = true;
    AutoTestRunning = true;
    LoadSection section(*this);
    {
        LoadControl::LineUse line(control_, LineFreeWaitMs);
        ApplyRow(1);
    }
    if (AutoTestRunning) {
        schedule_.Start(FirstTickMs);
        TimerTest.start(FirstTickMs);
    }
}

void AutoTestEngine::TimerTestTimer()
{
    if (SetValueBusy) {
        // A tick or the console's apply routine is writing: this row follows it.
        if (AutoTestRunning)
            TimerTest.start(BusyRetryMs);
        return;
    }
    if (!AutoTestRunning) {
        TimerTest.stop();
        return;
    }
    const int lastRowIndex = model_.StepCount() + 1;   // the grid's row count, titles included
    if (AutoTestRepeat && TestStepIndex >= lastRowIndex) {
        // End of a cycle: judge its last step and start again at step 1.
        JudgeRow(selectedStep_, true);
        TestStepIndex = 1;
        emit repeatPassJudged();
    }
    if (TestStepIndex >= lastRowIndex) {
        EndOfRun();
        return;
    }

    SetValueBusy = true;
    LoadSection section(*this);
    if (TestStepIndex > 1)
        JudgeRow(selectedStep_, true);
    Select(TestStepIndex, TestStepIndex > 1 ? TestStepIndex - 1 : 1);
    const int holdMs = RunHoldMs(model_.Cell(TestStepIndex, TestColDelay));
    {
        LoadControl::LineUse line(control_, LineFreeWaitMs);
        ApplyRow(TestStepIndex);
        // The first reading after the change comes late enough to show the load settled.
        if (!AppClosing)
            ResetTimer(link_.TimerAutoReadVCRP, true, FirstPollAfterWriteMs(holdMs));
    }
    if (host_ && AutoTestRunning)
        host_->SetGaugeProgressPara(true, double(TestStepIndex) / model_.StepCount());
    ++TestStepIndex;
    // The next row is due one hold after this one was due, however long its writes took.
    schedule_.Advance(holdMs);
    if (AutoTestRunning)
        TimerTest.start(schedule_.MsUntil(schedule_.NextDueMs()));
    SetValueBusy = false;
}

void AutoTestEngine::EndOfRun()
{
    TimerTest.stop();
    AutoTestRunning = false;
    if (host_)
        host_->SetGaugeProgressPara(true, double(TestStepIndex) / model_.StepCount());
    {
        LoadSection section(*this);
        DelayMs(EndOfRunWaitMs);
        if (stopPending_ || AppClosing || closing_)
            return;   // stopped by the operator: a stopped run stores nothing
        JudgeRow(selectedStep_, true);
    }
    QVector<AutoTestResultRow> rows;
    for (int step = 1; step <= model_.StepCount(); ++step)
        rows.append(StoredRow(model_, step));
    if (StoreRows(rows) == SaveResult::FileError)
        return;   // the running layout stays, with Stop, until the operator presses it
    FinishStop();
    ShowVerdict();
}

SaveResult AutoTestEngine::StoreRows(const QVector<AutoTestResultRow>& rows)
{
    const SaveResult result =
        sink_ ? sink_->StoreTestRows(databaseName_, rows, QDateTime::currentDateTime()) : SaveResult::FileError;
    ShowAutoTestSaveFailure(result);
    return result;
}

namespace {
// The unit of a measured item: V, C (current), R or W.
QString ItemUnit(const QString& item)
{
    const QString letter = item.trimmed().toUpper();
    if (letter == QLatin1String("C"))
        return QStringLiteral("A");
    if (letter == QLatin1String("R"))
        return ResistanceUnit;
    return letter;
}
} // namespace

void AutoTestEngine::ShowVerdict()
{
    if (!verdictShown_)
        return;
    int failed = 0;
    // Each failed step with what was measured and its limits, so the operator need not
    // search the table for it.
    QStringList failures;
    for (int step = 1; step <= model_.StepCount(); ++step) {
        if (model_.Cell(step, TestColPass) == PassText(true))
            continue;
        ++failed;
        failures << tr("Step %1: %2 %3, limits %4 … %5")
                        .arg(step)
                        .arg(model_.Cell(step, TestColActual), ItemUnit(model_.Cell(step, TestColItem)),
                             model_.Cell(step, TestColMin), model_.Cell(step, TestColMax));
    }
    const int total = model_.StepCount();
    if (AllStepsPassed) {
        ShowMessage(MessageKind::Information, UILanguage == 0 ? QStringLiteral("测试通过！") : QStringLiteral("Pass the test!"));
        return;
    }
    ShowMessage(MessageKind::Error,
                (UILanguage == 0 ? QStringLiteral("测试失败！\n%1 步中有 %2 步未通过。").arg(total).arg(failed)
                                 : QStringLiteral("Fail the test!\n%1 of %2 steps failed.").arg(failed).arg(total))
                    + QLatin1Char('\n') + failures.join(QLatin1Char('\n')));
}

void AutoTestEngine::ButtonTestStopClick()
{
    if (activity_ != Activity::Running)
        return;
    AutoTestRunning = false;
    TimerTest.stop();
    if (loadSections_ > 0) {
        // The load is being written to: the writes of the row stop after the one on the
        // line, and Stop's own commands follow when that section ends.
        stopPending_ = true;
        SetActivity(Activity::Stopping);
        return;
    }
    FinishStop();
}

void AutoTestEngine::FinishStop()
{
    AutoTestRunning = false;
    TimerTest.stop();
    if (host_)
        host_->SetGaugeProgressPara(false, 0);
    {
        LoadControl::LineUse line(control_, StopWaitMs);
        console_.ShowOutputSwitch(false);
        link_.SendLoadWriteCMD(LoadCommand::InputOff, StopWaitMs);
        LoadStatus.InputOn = false;
        // Back to the console's mode and value (the console routine is dropped while a
        // tick holds SetValueBusy, which never happens here: Stop waits for the tick's end).
        console_.ApplyConsoleSetValue();
    }
    lease_.Release();
    SetActivity(Activity::Idle);
}

void AutoTestEngine::ButtonTestClearRealValueClick()
{
    if (activity_ == Activity::Idle)
        model_.ClearResults();
}

void AutoTestEngine::StopForClose()
{
    if (activity_ == Activity::Idle)
        return;
    closing_ = true;
    stopPending_ = false;
    AutoTestRunning = false;
    TimerTest.stop();
    {
        LoadControl::LineUse line(control_, StopWaitMs);
        console_.ShowOutputSwitch(false);
        link_.SendLoadWriteCMD(LoadCommand::InputOff, StopWaitMs);
        LoadStatus.InputOn = false;
    }
    if (host_)
        host_->SetGaugeProgressPara(false, 0);
    lease_.Release();
    SetActivity(Activity::Idle);
}
