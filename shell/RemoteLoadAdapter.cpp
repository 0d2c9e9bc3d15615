#include "shell/RemoteLoadAdapter.h"

#include "app/DataStru.h"
#include "app/Waits.h"
#include "control/ConsoleFlags.h"
#include "control/LoadControl.h"
#include "link/LinkMonitor.h"
#include "link/LoadLink.h"
#include "link/RequestFrames.h"
#include "link/codec/LoadCommands.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/TestTableModel.h"
#include "autotest/TestTableRules.h"
#include "program/ProgramRunEngine.h"
#include "remote/RemoteFileNames.h"
#include "remote/ScpiErrors.h"
#include "app/IniFile.h"
#include "app/PickedFile.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace {

constexpr int SwitchWaitMs = 200;
// Longer than the link's reply time-out: a read ends with the load's answer or that time-out.
constexpr int ReadWaitMs = 1000;
constexpr int FreshReadAttempts = 3;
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

QString OperatorHoldsText()
{
    return QStringLiteral("the operator holds the load (Local); writes are refused until the operator gives it back");
}

int ValidMode(int mode)
{
    return mode >= ModeCV && mode <= ModeCW ? mode : int(ModeCC);
}

} // namespace

RemoteLoadAdapter::RemoteLoadAdapter(LoadLink& link, QObject* parent)
    : QObject(parent), link_(link), control_(LoadControl::Of(link))
{
    // Every protection read is latched for every client, so that a trip between two of a
    // client's queries still shows in its event register.
    connect(&link_, &LoadLink::requestEnded, this, [this](quint8 kind, const RequestOutcome& outcome) {
        if (kind != RequestKind::Protection || outcome.result != RequestResult::Done || questionableSeen_.isEmpty())
            return;
        // The reply's flags reach the load's state right after this signal.
        QTimer::singleShot(0, this, [this] {
            const int flags = QuestionableFlags();
            for (int& seen : questionableSeen_)
                seen |= flags;
        });
    });
}

int RemoteLoadAdapter::TakeQuestionableEvents(int client)
{
    return std::exchange(questionableSeen_[client], 0);
}

bool RemoteLoadAdapter::HoldsLoad() const
{
    return bool(lease_);
}

RemoteOutcome RemoteLoadAdapter::Take()
{
    if (AppClosing)
        return {ScpiError::Execution, QStringLiteral("the program is closing")};
    if (operatorHolds_)
        return {ScpiError::Execution, OperatorHoldsText()};
    if (!CommOK)
        return {ScpiError::Execution, QStringLiteral("the load is not connected")};
    if (lease_)
        return {};
    QString refusal;
    OwnerLease lease = control_.Acquire(LoadOwner::Remote, &refusal);
    if (!lease)
        return {ScpiError::Execution, LoadBusyText(control_.Holder(), 1)};
    lease_ = std::move(lease);
    lease_.OnRelease([this] {
        localLocked_ = false;
        emit holdingChanged(false);
    });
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
    questionableSeen_.clear();
    // The operator's hold stays: a script that comes back finds the load still refused.
    GiveLocal();
}

RemoteOutcome RemoteLoadAdapter::TakeRemote(bool lockLocal)
{
    RemoteOutcome taken = Take();
    if (taken.Ok() && lockLocal && !localLocked_) {
        localLocked_ = true;
        emit holdingChanged(true);
    }
    return taken;
}

RemoteLoadAdapter::Hold RemoteLoadAdapter::CurrentHold() const
{
    if (operatorHolds_)
        return Hold::Operator;
    if (!lease_)
        return Hold::Window;
    return localLocked_ ? Hold::RemoteLocked : Hold::Remote;
}

void RemoteLoadAdapter::PressLocal()
{
    switch (CurrentHold()) {
    case Hold::RemoteLocked:
        return;
    case Hold::Operator:
        operatorHolds_ = false;
        emit holdingChanged(false);
        return;
    case Hold::Remote:
    case Hold::Window:
        operatorHolds_ = true;
        lease_.Release();
        emit holdingChanged(false);
        return;
    }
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

RemoteOutcome RemoteLoadAdapter::MayStop(int starter, int client, const QString& run) const
{
    if (starter == client)
        return {};
    return {ScpiError::Execution, starter == 0 ? QStringLiteral("the %1 was started from the window").arg(run)
                                               : QStringLiteral("the %1 was started by another client").arg(run)};
}

RemoteOutcome RemoteLoadAdapter::RunProgram(int client)
{
    if (!program_)
        return {ScpiError::Execution, QStringLiteral("no LIST program")};
    if (operatorHolds_)
        return {ScpiError::Execution, OperatorHoldsText()};
    if (RemoteOutcome free = StepBackForRun(); !free.Ok())
        return free;
    program_->ButtonProgramRunClick();
    if (!program_->IsRunning())
        return {ScpiError::Execution, QStringLiteral("the LIST program did not start")};
    programStarter_ = client;
    return {};
}

RemoteOutcome RemoteLoadAdapter::StopProgram(int client)
{
    if (!program_ || !program_->IsRunning())
        return {};
    if (RemoteOutcome may = MayStop(programStarter_, client, QStringLiteral("LIST program")); !may.Ok())
        return may;
    program_->ButtonProgramStopClick();
    return {};
}

void RemoteLoadAdapter::SetProgramEngine(ProgramRunEngine* engine)
{
    program_ = engine;
    // A run that ends forgets who started it: the next one may be the window's.
    if (program_)
        connect(program_, &ProgramRunEngine::runningChanged, this, [this](bool running) {
            if (running)
                ++runsStarted_;
            else
                programStarter_ = 0;
        });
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
            ++runsStarted_;
            testVerdict_ = QStringLiteral("RUN");
            // The verdict of a run a client started goes to the client and the status
            // bar: no box waits in the window (the engine shows it after going idle).
            test_->SetVerdictShown(testStarter_ == 0);
        } else if (activity == AutoTestEngine::Activity::Idle && testRunSeen_) {
            testRunSeen_ = false;
            NoteTestEnded();
            const bool remote = testStarter_ != 0;
            testStarter_ = 0;
            if (remote)
                emit remoteTestEnded(testVerdict_);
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

RemoteOutcome RemoteLoadAdapter::RunTest(int client)
{
    if (!test_)
        return {ScpiError::Execution, QStringLiteral("no Go/NoGo test")};
    if (test_->CurrentActivity() != AutoTestEngine::Activity::Idle)
        return {ScpiError::Execution, LoadBusyText(LoadOwner::AutoTest, 1)};
    if (operatorHolds_)
        return {ScpiError::Execution, OperatorHoldsText()};
    if (RemoteOutcome free = StepBackForRun(); !free.Ok())
        return free;
    testStarter_ = client;
    test_->ButtonTestRunClick();
    // The run goes on with the step timer; right after the start it is running.
    if (test_->CurrentActivity() == AutoTestEngine::Activity::Idle) {
        testStarter_ = 0;
        return {ScpiError::Execution, QStringLiteral("the Go/NoGo test did not start")};
    }
    return {};
}

RemoteOutcome RemoteLoadAdapter::StopTest(int client)
{
    if (!test_ || test_->CurrentActivity() == AutoTestEngine::Activity::Idle)
        return {};
    if (RemoteOutcome may = MayStop(testStarter_, client, QStringLiteral("Go/NoGo test")); !may.Ok())
        return may;
    test_->ButtonTestStopClick();
    return {};
}

QString RemoteLoadAdapter::TestResult()
{
    return testVerdict_;
}

void RemoteLoadAdapter::SetFileOpeners(const QString& folder, FileOpener openConfiguration, FileOpener openScheme)
{
    folder_ = folder;
    openConfiguration_ = std::move(openConfiguration);
    openScheme_ = std::move(openScheme);
}

RemoteOutcome RemoteLoadAdapter::LoadFile(FileKind kind, const QString& name)
{
    // Loading changes what a run would do: not while one runs, nor while the operator
    // holds the load.
    if (operatorHolds_)
        return {ScpiError::Execution, OperatorHoldsText()};
    if (control_.IsHeld() && control_.Holder() != LoadOwner::Remote)
        return {ScpiError::Execution, LoadBusyText(control_.Holder(), 1)};
    const bool list = kind == FileKind::List;
    const QString what = list ? QStringLiteral("configuration") : QStringLiteral("scheme");
    StoredFileProblem problem = StoredFileProblem::None;
    const std::optional<QString> path =
        StoredFileInFolder(folder_, name, list ? QStringLiteral("Par") : QStringLiteral("Gng"), &problem);
    if (problem == StoredFileProblem::Missing)
        return {ScpiError::FileNameNotFound, QStringLiteral("no stored %1 file \"%2\" in the program folder").arg(what, name)};
    if (!path)
        return {ScpiError::FileNameError, QStringLiteral("\"%1\" is not the name of a %2 file in the program folder")
                                              .arg(name, what)};
    switch (CheckPickedFile(*path, IniFile::MaxFileBytes)) {
    case PickedFileProblem::None: break;
    case PickedFileProblem::TooLarge:
        return {ScpiError::MassStorage, QStringLiteral("the %1 file is larger than %2 bytes").arg(what).arg(IniFile::MaxFileBytes)};
    case PickedFileProblem::Missing: return {ScpiError::FileNameNotFound, QStringLiteral("the %1 file is gone").arg(what)};
    case PickedFileProblem::NotRegularFile:
    case PickedFileProblem::Unreadable: return {ScpiError::MassStorage, QStringLiteral("the %1 file cannot be read").arg(what)};
    }
    const FileOpener& open = list ? openConfiguration_ : openScheme_;
    if (!open)
        return {ScpiError::Execution, QStringLiteral("no %1 can be loaded").arg(what)};
    if (!open(*path))
        return {ScpiError::MassStorage, QStringLiteral("the %1 file cannot be read; what was loaded stays").arg(what)};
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

RequestOutcome RemoteLoadAdapter::ReadNow(quint16 start, quint8 count, quint8 kind)
{
    link_.HoldLine();
    const RequestOutcome outcome =
        link_.SendDataToCommPort(ReadRegistersFrame(SystemPara.LoadAddress, start, count), kind, ReadWaitMs);
    link_.ReleaseLine();
    return outcome;
}

RemoteOutcome RemoteLoadAdapter::FreshReadings(RemoteReadings* readings)
{
    if (!CommOK)
        return {ScpiError::Execution, QStringLiteral("the load is not connected")};
    // The reply dispatcher puts the reading into the load's state before the wait ends.
    // A run's own request may take the line from the read (dropped, or its reply lost in
    // the exchange): the read is tried again a few times before it counts as failed.
    RequestOutcome outcome;
    for (int attempt = 0; attempt < FreshReadAttempts && CommOK; ++attempt) {
        outcome = ReadNow(LoadMap::RegReadings, 4, RequestKind::Readings);
        if (outcome.result == RequestResult::Done || outcome.result == RequestResult::Exception)
            break;
    }
    if (!CommOK)
        return {ScpiError::Execution, QStringLiteral("the load is not connected")};
    const RemoteOutcome read = FromRequest(outcome);
    if (read.Ok())
        *readings = Readings();
    return read;
}

int RemoteLoadAdapter::SelfTest(QString* detail)
{
    if (!CommOK) {
        *detail = QStringLiteral("the load is not connected");
        return 1;
    }
    // A read the load must answer now, not the reading the program already holds.
    const RequestOutcome outcome = ReadNow(LoadMap::RegModeAndModel, 3, RequestKind::ModeAndModel);
    if (outcome.result == RequestResult::Done)
        return 0;
    *detail = FromRequest(outcome).detail;
    return 2;
}

bool RemoteLoadAdapter::RunOfClient(int client)
{
    if (client == 0)
        return false;
    return (programStarter_ == client && program_ && program_->IsRunning())
        || (testStarter_ == client && test_ && test_->CurrentActivity() != AutoTestEngine::Activity::Idle);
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
    // The load tells no serial number over its link: the field holds "0", as instruments
    // without one answer.
    return QStringLiteral("Taurex,%1,0,%2").arg(model, QCoreApplication::applicationVersion().isEmpty()
                                                          ? QStringLiteral(TAUREX_VERSION)
                                                          : QCoreApplication::applicationVersion());
}
