#include "shell/RemoteLoadAdapter.h"

#include "app/DataStru.h"
#include "app/Waits.h"
#include "control/ConsoleFlags.h"
#include "control/LoadControl.h"
#include "link/LinkMonitor.h"
#include "link/LoadLink.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/TestTableModel.h"
#include "autotest/TestTableRules.h"
#include "program/ProgramRunEngine.h"
#include "remote/RemoteFileNames.h"
#include "remote/ScpiErrors.h"

#include <QCoreApplication>

namespace {

constexpr int SwitchWaitMs = 200;
// How long a write waits for an apply of the console that is on the line already.
constexpr int BusyWaitMs = 2000;

RemoteOutcome FromRequest(const RequestOutcome& outcome)
{
    switch (outcome.result) {
    case RequestResult::Done: return {};
    case RequestResult::TimedOut: return {ScpiError::Execution, QStringLiteral("the load did not answer")};
    case RequestResult::Exception:
        return {ScpiError::Execution, QStringLiteral("the load refused the request (code %1)").arg(outcome.exceptionCode)};
    case RequestResult::Pending: return {ScpiError::Execution, QStringLiteral("the load has not answered yet")};
    case RequestResult::Dropped: break;
    }
    return {ScpiError::Execution, QStringLiteral("the request was not sent")};
}

int ValidMode(int mode)
{
    return mode >= ModeCV && mode <= ModeCW ? mode : int(ModeCC);
}

} // namespace

RemoteLoadAdapter::RemoteLoadAdapter(LoadLink& link, QObject* parent)
    : QObject(parent), link_(link), control_(LoadControl::Of(link))
{
}

bool RemoteLoadAdapter::HoldsLoad() const
{
    return bool(lease_);
}

RemoteOutcome RemoteLoadAdapter::Take()
{
    if (AppClosing)
        return {ScpiError::Execution, QStringLiteral("the program is closing")};
    if (!CommOK)
        return {ScpiError::Execution, QStringLiteral("the load is not connected")};
    if (lease_)
        return {};
    QString refusal;
    OwnerLease lease = control_.Acquire(LoadOwner::Remote, &refusal);
    if (!lease)
        return {ScpiError::Execution, LoadBusyText(control_.Holder(), 1)};
    lease_ = std::move(lease);
    lease_.OnRelease([this] { emit holdingChanged(false); });
    if (onTake_)
        onTake_(lease_);
    emit holdingChanged(true);
    return {};
}

void RemoteLoadAdapter::GiveLocal()
{
    lease_.Release();
}

void RemoteLoadAdapter::ClientsGone()
{
    GiveLocal();
}

RemoteOutcome RemoteLoadAdapter::TakeRemote()
{
    return Take();
}

RemoteOutcome RemoteLoadAdapter::Apply(double value)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const RequestOutcome outcome = control_.ApplySetValue(value);
        if (outcome.result != RequestResult::Dropped || !control_.IsApplying())
            return FromRequest(outcome);
        // The console's own apply was on the line: the value goes out after it.
        DelayMsUntil([this] { return !control_.IsApplying(); }, BusyWaitMs);
    }
    return {ScpiError::Execution, QStringLiteral("the load is busy")};
}

RemoteOutcome RemoteLoadAdapter::SetLevel(int mode, double value)
{
    if (RemoteOutcome taken = Take(); !taken.Ok())
        return taken;
    mode = ValidMode(mode);
    if (mode == LoadStatus.Mode)
        return Apply(value);
    // Another mode's value is kept and goes out when the script switches to that mode.
    PresetFor(LoadStatus, mode) = LoadControl::ClampSetValue(mode, value);
    return {};
}

RemoteOutcome RemoteLoadAdapter::SetFunction(int mode)
{
    if (RemoteOutcome taken = Take(); !taken.Ok())
        return taken;
    mode = ValidMode(mode);
    if (mode == LoadStatus.Mode)
        return {};
    control_.SelectMode(mode);
    // Without a console nobody follows the request: the mode is taken over here.
    if (LoadStatus.Mode != mode) {
        LoadStatus.Mode = quint8(mode);
        if (mode == ModeCW)
            CwRearmPending = true;
    }
    // The load enters the mode with the mode's value.
    return Apply(PresetFor(LoadStatus, mode));
}

RemoteOutcome RemoteLoadAdapter::SetInput(bool on)
{
    if (RemoteOutcome taken = Take(); !taken.Ok())
        return taken;
    return FromRequest(control_.SwitchInput(on, SwitchWaitMs));
}

RemoteOutcome RemoteLoadAdapter::SetShort(bool on)
{
    if (RemoteOutcome taken = Take(); !taken.Ok())
        return taken;
    return FromRequest(control_.SwitchShortCircuit(on, SwitchWaitMs));
}

RemoteOutcome RemoteLoadAdapter::Reset()
{
    if (RemoteOutcome taken = Take(); !taken.Ok())
        return taken;
    RemoteOutcome outcome = FromRequest(control_.SwitchInput(false, SwitchWaitMs));
    if (LoadStatus.ShortCircuit) {
        const RemoteOutcome released = FromRequest(control_.SwitchShortCircuit(false, SwitchWaitMs));
        if (outcome.Ok())
            outcome = released;
    }
    PresetFor(LoadStatus, ModeCC) = 0;
    const RemoteOutcome cc = LoadStatus.Mode == ModeCC ? Apply(0) : SetFunction(ModeCC);
    return outcome.Ok() ? cc : outcome;
}

RemoteOutcome RemoteLoadAdapter::StepBackForRun()
{
    if (!CommOK)
        return {ScpiError::Execution, QStringLiteral("the load is not connected")};
    if (control_.IsHeld() && control_.Holder() != LoadOwner::Remote)
        return {ScpiError::Execution, LoadBusyText(control_.Holder(), 1)};
    lease_.Release();
    return {};
}

RemoteOutcome RemoteLoadAdapter::RunProgram()
{
    if (!program_)
        return {ScpiError::Execution, QStringLiteral("no LIST program")};
    if (RemoteOutcome free = StepBackForRun(); !free.Ok())
        return free;
    program_->ButtonProgramRunClick();
    if (!program_->IsRunning())
        return {ScpiError::Execution, QStringLiteral("the LIST program did not start")};
    return {};
}

RemoteOutcome RemoteLoadAdapter::StopProgram()
{
    if (program_ && program_->IsRunning())
        program_->ButtonProgramStopClick();
    return {};
}

void RemoteLoadAdapter::SetTestEngine(AutoTestEngine* engine, TestTableModel* model)
{
    test_ = engine;
    testModel_ = model;
    if (!test_)
        return;
    connect(test_, &AutoTestEngine::activityChanged, this, [this](AutoTestEngine::Activity activity) {
        if (activity == AutoTestEngine::Activity::Running) {
            testRunSeen_ = true;
            testVerdict_ = QStringLiteral("RUN");
        } else if (activity == AutoTestEngine::Activity::Idle && testRunSeen_) {
            testRunSeen_ = false;
            NoteTestEnded();
        }
    });
}

void RemoteLoadAdapter::NoteTestEnded()
{
    // A run that ended by itself went past its last step; a stopped one did not and
    // has no verdict.
    if (test_->StepIndex() <= testModel_->StepCount()) {
        testVerdict_ = QStringLiteral("NONE");
        return;
    }
    QStringList failed;
    for (int step = 1; step <= testModel_->StepCount(); ++step) {
        const QString verdict = testModel_->Cell(step, TestColPass);
        // The pass column holds "Pass" or "Fail" whatever the language.
        if (verdict != QLatin1String("Pass"))
            failed << QString::number(step);
    }
    testVerdict_ = failed.isEmpty() ? QStringLiteral("PASS") : QStringLiteral("FAIL,") + failed.join(QLatin1Char(','));
}

RemoteOutcome RemoteLoadAdapter::RunTest()
{
    if (!test_)
        return {ScpiError::Execution, QStringLiteral("no Go/NoGo test")};
    if (test_->CurrentActivity() != AutoTestEngine::Activity::Idle)
        return {ScpiError::Execution, LoadBusyText(LoadOwner::AutoTest, 1)};
    if (RemoteOutcome free = StepBackForRun(); !free.Ok())
        return free;
    test_->ButtonTestRunClick();
    // The run goes on with the step timer; right after the start it is running.
    if (test_->CurrentActivity() == AutoTestEngine::Activity::Idle)
        return {ScpiError::Execution, QStringLiteral("the Go/NoGo test did not start")};
    return {};
}

RemoteOutcome RemoteLoadAdapter::StopTest()
{
    if (test_ && test_->CurrentActivity() != AutoTestEngine::Activity::Idle)
        test_->ButtonTestStopClick();
    return {};
}

QString RemoteLoadAdapter::TestResult()
{
    return testVerdict_;
}

void RemoteLoadAdapter::SetFileOpeners(const QString& folder, std::function<bool(const QString&)> openConfiguration,
                                       std::function<void(const QString&)> openScheme)
{
    folder_ = folder;
    openConfiguration_ = std::move(openConfiguration);
    openScheme_ = std::move(openScheme);
}

RemoteOutcome RemoteLoadAdapter::LoadFile(FileKind kind, const QString& name)
{
    // Loading changes what a run would do: not while one runs.
    if (control_.IsHeld() && control_.Holder() != LoadOwner::Remote)
        return {ScpiError::Execution, LoadBusyText(control_.Holder(), 1)};
    const bool list = kind == FileKind::List;
    const std::optional<QString> path =
        StoredFileInFolder(folder_, name, list ? QStringLiteral("Par") : QStringLiteral("Gng"));
    if (!path)
        return {ScpiError::IllegalParameterValue,
                QStringLiteral("no stored %1 file \"%2\" in the program folder").arg(list ? "configuration" : "scheme", name)};
    if (list) {
        if (!openConfiguration_ || !openConfiguration_(*path))
            return {ScpiError::Execution, QStringLiteral("the configuration could not be read")};
    } else {
        if (!openScheme_)
            return {ScpiError::Execution, QStringLiteral("no Go/NoGo test")};
        openScheme_(*path);
    }
    return {};
}

int RemoteLoadAdapter::Function()
{
    return ValidMode(LoadStatus.Mode);
}

double RemoteLoadAdapter::Level(int mode)
{
    return PresetFor(LoadStatus, ValidMode(mode));
}

double RemoteLoadAdapter::LevelMaximum(int mode)
{
    return std::max(0.0, SystemPara.knob(ValidMode(mode)).MAX);
}

bool RemoteLoadAdapter::Input()
{
    return LoadStatus.InputOn;
}

bool RemoteLoadAdapter::Short()
{
    return LoadStatus.ShortCircuit;
}

RemoteReadings RemoteLoadAdapter::Readings()
{
    return {LoadStatus.Voltage, LoadStatus.Current, LoadStatus.Power, LoadStatus.Resistance};
}

int RemoteLoadAdapter::QuestionableFlags()
{
    using namespace QuestionableBit;
    return (LoadStatus.OV ? OverVoltage : 0) | (LoadStatus.OC ? OverCurrent : 0) | (LoadStatus.OP ? OverPower : 0)
         | (LoadStatus.OT ? OverTemperature : 0) | (LoadStatus.RV ? ReverseVoltage : 0)
         | (LoadStatus.Unreg ? Unregulated : 0);
}

QString RemoteLoadAdapter::LineStatistics()
{
    return LinkMonitor::Of(link_).statistics().statisticsLine();
}

void RemoteLoadAdapter::ResetLineStatistics()
{
    LinkMonitor::Of(link_).resetStatistics();
}

bool RemoteLoadAdapter::ProgramRunning()
{
    return control_.Holder() == LoadOwner::Program || control_.Holder() == LoadOwner::AutoTest;
}

void RemoteLoadAdapter::WaitWritesDone()
{
    // Every write waits for the load's acknowledgement before the next command runs;
    // only an apply of the console may still be on the line.
    DelayMsUntil([this] { return !control_.IsApplying(); }, BusyWaitMs);
}

QString RemoteLoadAdapter::Identity()
{
    QString model = LoadStatus.ModelName.trimmed();
    model.replace(QLatin1Char(','), QLatin1Char(' '));
    if (model.isEmpty())
        model = QStringLiteral("unknown");
    return QStringLiteral("Taurex,%1,,%2").arg(model, QCoreApplication::applicationVersion().isEmpty()
                                                          ? QStringLiteral(TAUREX_VERSION)
                                                          : QCoreApplication::applicationVersion());
}
