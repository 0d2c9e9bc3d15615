/*
 * Executes one client's messages against the shared RemoteInstrument and keeps that client's
 * state: the error queue, the standard event register with its enables, the questionable and
 * operation event registers, and the header path. Begin splits a message; each Step runs one
 * command through RunCommand, which resolves the header in the command table, and Run, which acts
 * on the instrument and appends any answer; TakeReply joins the answers. A command that must wait
 * for the client's run sets waitingForRun_ and is run again by the next Step. The Collect methods
 * bring the event registers up to date, and the commands that read those registers call them
 * first.
 */
#include "remote/ScpiSession.h"

#include "app/DataStru.h"
#include "remote/RemoteInstrument.h"
#include "remote/ScpiCommandTable.h"
#include "remote/ScpiMessage.h"
#include "remote/ScpiNumber.h"

#include <cmath>
#include <limits>

namespace {

using Id = ScpiCommandId;

// Current and every id other than Voltage, Resistance and Power give ModeCC.
int ModeOf(Id id)
{
    switch (id) {
    case Id::Voltage: return ModeCV;
    case Id::Resistance: return ModeCR;
    case Id::Power: return ModeCW;
    default: return ModeCC;
    }
}

// The base unit ParseScpiNumber accepts for a mode's level; ModeCC and any other mode take
// amperes.
QString UnitOf(int mode)
{
    switch (mode) {
    case ModeCV: return QStringLiteral("V");
    case ModeCR: return QStringLiteral("OHM");
    case ModeCW: return QStringLiteral("W");
    default: return QStringLiteral("A");
    }
}

// The mode a FUNCtion parameter names, or 0.
int FunctionMode(const QString& text)
{
    // Both the mnemonic (CURR, CURRENT) and the mode abbreviation (CC) are accepted, in any case;
    // the caller takes 0 as no mode and reports -224.
    if (MatchesMnemonic(text, QStringLiteral("CURRent")) || text.compare(QLatin1String("CC"), Qt::CaseInsensitive) == 0)
        return ModeCC;
    if (MatchesMnemonic(text, QStringLiteral("VOLTage")) || text.compare(QLatin1String("CV"), Qt::CaseInsensitive) == 0)
        return ModeCV;
    if (MatchesMnemonic(text, QStringLiteral("RESistance")) || text.compare(QLatin1String("CR"), Qt::CaseInsensitive) == 0)
        return ModeCR;
    if (MatchesMnemonic(text, QStringLiteral("POWer")) || text.compare(QLatin1String("CW"), Qt::CaseInsensitive) == 0)
        return ModeCW;
    return 0;
}

QString FunctionText(int mode)
{
    switch (mode) {
    case ModeCV: return QStringLiteral("VOLT");
    case ModeCR: return QStringLiteral("RES");
    case ModeCW: return QStringLiteral("POW");
    default: return QStringLiteral("CURR");
    }
}

// The value DEF stands for: the one that draws the least from the device under test
// (no current, no power; the highest voltage and resistance allowed).
double DefaultLevel(int mode, double maximum)
{
    return mode == ModeCV || mode == ModeCR ? maximum : 0.0;
}

// Sorts a code into its event bit by hundreds: -113 is a command error, -222 an execution error,
// -350 a device error, -410 a query error; 0 and codes outside -100 to -499 set none.
int EventBitOf(int code)
{
    if (code <= -100 && code > -200)
        return ScpiSession::CommandError;
    if (code <= -200 && code > -300)
        return ScpiSession::ExecutionError;
    if (code <= -300 && code > -400)
        return ScpiSession::DeviceError;
    if (code <= -400 && code > -500)
        return ScpiSession::QueryError;
    return 0;
}

// Reads an 8-bit register value for *ESE and *SRE: the number is rounded, so 255.4 is 255 and
// 255.6 is -222; MIN, MAX and DEF are -224, and a parse error keeps its own code.
bool ParseByte(const QString& text, int* value, int* error)
{
    const ScpiNumber number = ParseScpiNumber(text, QString());
    if (number.error || number.kind != ScpiNumber::Value) {
        *error = number.error ? number.error : ScpiError::IllegalParameterValue;
        return false;
    }
    const double rounded = std::round(number.value);
    // The negated test also fails a not-a-number value.
    if (!(rounded >= 0 && rounded <= 255)) {
        *error = ScpiError::DataOutOfRange;
        return false;
    }
    *value = int(rounded);
    return true;
}

} // namespace

ScpiSession::ScpiSession(RemoteInstrument& instrument, int client) : instrument_(instrument), client_(client)
{
    // Events count from the client's arrival.
    instrument_.TakeQuestionableEvents(client_);
    // This count is the baseline CollectOperation compares against, so only runs counted after
    // this point, or one still running, set the running bit.
    runsSeen_ = instrument_.RunsStarted();
}

// Sets the running bit when the run count has moved since the last look, which catches a run that
// began and ended between two reads, or when a program runs now; a pending *OPC completes once
// this client has no run.
void ScpiSession::CollectOperation()
{
    const quint64 runs = instrument_.RunsStarted();
    if (runs != runsSeen_ || instrument_.ProgramRunning())
        operationEvents_ |= OperationRunning;
    runsSeen_ = runs;
    if (opcPending_ && !instrument_.RunOfClient(client_)) {
        opcPending_ = false;
        esr_ |= OperationComplete;
    }
}

void ScpiSession::CollectQuestionable()
{
    // A flag still set counts too: it rose at some time the client has not been told of.
    questionableEvents_ |= instrument_.TakeQuestionableEvents(client_) | instrument_.QuestionableFlags();
}

// errorsPushed_ counts every push, even one the full queue turns into -350, so Step still sees the
// command as failed.
void ScpiSession::PushError(int code, const QString& detail)
{
    errors_.Push(code, detail);
    esr_ |= EventBitOf(code);
    ++errorsPushed_;
}

// Builds the status byte afresh and clears nothing. With OperationComplete set in both esr_ and
// ese_ and sre_ at 32, bit 5 is set and so bit 6, whose own bit in sre_ is ignored; with no other
// bit set the byte is 96.
int ScpiSession::StatusByte() const
{
    int stb = 0;
    if (!errors_.Empty())
        stb |= ErrorQueueNotEmpty;
    if (questionableEvents_ & questionableEnable_)
        stb |= QuestionableSummary;
    if (operationEvents_ & operationEnable_)
        stb |= OperationSummary;
    if (esr_ & ese_)
        stb |= 1 << 5;
    if (stb & sre_ & ~(1 << 6))
        stb |= 1 << 6;
    return stb;
}

// Runs a whole message in one call unless a command holds for the client's run, and returns the
// answers gathered up to that point; TakeReply then drops the remaining commands.
QByteArray ScpiSession::Execute(const QString& message)
{
    Begin(message);
    while (Busy() && !WaitingForRun())
        Step();
    return TakeReply();
}

// Only per-message state is reset; the error queue and registers carry over from earlier messages.
void ScpiSession::Begin(const QString& message)
{
    commands_ = SplitScpiMessage(message);
    next_ = 0;
    answers_.clear();
    failed_ = false;
    // Every message starts at the root.
    path_.clear();
}

// A message with no answers gives an empty reply without a line end; otherwise answers 1 and 0
// give 1;0 followed by one line feed.
QByteArray ScpiSession::TakeReply()
{
    commands_.clear();
    next_ = 0;
    if (answers_.isEmpty())
        return {};
    const QByteArray reply = answers_.join(QLatin1Char(';')).toUtf8() + '\n';
    answers_.clear();
    return reply;
}

void ScpiSession::Step()
{
    // After a failed command the settings of the message are passed over up to its next
    // query: a step always ends after one command that ran.
    while (next_ < commands_.size()) {
        // When only settings remain after a failure, the loop passes over all of them and returns
        // without running any.
        const ScpiCommand& command = commands_[next_++];
        if (failed_ && !command.query)
            continue;
        const quint64 errorsBefore = errorsPushed_;
        waitingForRun_ = false;
        RunCommand(command);
        // Stepping next_ back makes the next Step run the held command again from the start.
        if (waitingForRun_)
            --next_;
        // Failure is seen through the push counter, not the queue size, which a full queue or an
        // earlier read would hide.
        if (errorsPushed_ != errorsBefore)
            failed_ = true;
        return;
    }
}

void ScpiSession::RunCommand(const ScpiCommand& command)
{
    // A syntax error found when splitting is pushed as is, and the command does nothing else.
    if (command.error) {
        PushError(command.error);
        return;
    }
    const ScpiCommandEntry* entry = nullptr;
    QStringList used = command.nodes;
    // Common commands are looked up by their one node and neither use nor change the path.
    if (command.common) {
        entry = FindScpiCommand(command.nodes);
    } else {
        // A relative header continues from the previous command's path; when it names
        // no command there that takes this form, it is tried from the root.
        if (!command.absolute && !path_.isEmpty()) {
            // With path SOUR left by an earlier SOUR:CURR, a following CURR? is looked up as
            // SOUR:CURR?.
            used = path_ + command.nodes;
            entry = FindScpiCommand(used);
            const bool formFits = entry && (command.query ? entry->queryable : entry->settable);
            if (!formFits) {
                // When the root lookup fails too, the path result stays, possibly null or of the
                // wrong form, and is reported below.
                if (const ScpiCommandEntry* fromRoot = FindScpiCommand(command.nodes)) {
                    entry = fromRoot;
                    used = command.nodes;
                }
            }
        } else {
            entry = FindScpiCommand(used);
        }
    }
    if (!entry) {
        // The detail is the header as sent, without the path, such as FOO:BAR for :FOO:BAR?.
        PushError(ScpiError::UndefinedHeader, command.nodes.join(QLatin1Char(':')));
        return;
    }
    // The path becomes every node but the last of the resolved header, and it is kept even when
    // the form check below fails.
    if (!command.common)
        path_ = used.mid(0, used.size() - 1);
    if (command.query && !entry->queryable) {
        PushError(ScpiError::UndefinedHeader, QStringLiteral("no query form"));
        return;
    }
    if (!command.query && !entry->settable) {
        PushError(ScpiError::UndefinedHeader, QStringLiteral("query only"));
        return;
    }
    Run(command, *entry, &answers_);
}

// Too few parameters is -109 and too many -108; a command taking none fails on any parameter.
bool ScpiSession::ExpectParameters(const ScpiCommand& command, int count)
{
    if (command.parameters.size() < count) {
        PushError(ScpiError::MissingParameter);
        return false;
    }
    if (command.parameters.size() > count) {
        PushError(ScpiError::ParameterNotAllowed);
        return false;
    }
    return true;
}

bool ScpiSession::LevelParameter(const QString& text, int mode, double* value)
{
    // The unit allowed is the mode's own, so 500mA gives 0.5 in CC mode but -131 in CV mode.
    const ScpiNumber number = ParseScpiNumber(text, UnitOf(mode));
    if (number.error) {
        PushError(number.error, text);
        return false;
    }
    const double maximum = instrument_.LevelMaximum(mode);
    switch (number.kind) {
    // MIN is always 0 and MAX the instrument's maximum for the mode, and neither is checked
    // further.
    case ScpiNumber::Minimum: *value = 0; return true;
    case ScpiNumber::Maximum: *value = maximum; return true;
    case ScpiNumber::Default: *value = DefaultLevel(mode, maximum); return true;
    case ScpiNumber::Value: break;
    }
    // Both ends are allowed; the negated test also rejects not-a-number and infinite values. If
    // the maximum were 30, "40" in CC mode would push -222 with the detail "40 A is outside 0 to
    // 30".
    if (!(number.value >= 0 && number.value <= maximum)) {
        PushError(ScpiError::DataOutOfRange,
                  QStringLiteral("%1 %2 is outside 0 to %3").arg(text, UnitOf(mode), ScpiNumberText(maximum)));
        return false;
    }
    *value = number.value;
    return true;
}

void ScpiSession::Run(const ScpiCommand& command, const ScpiCommandEntry& entry, QStringList* answers)
{
    // done turns a failed instrument outcome into a pushed error with its detail, which also marks
    // the command as failed for Step.
    const auto done = [this](const RemoteOutcome& outcome) {
        if (!outcome.Ok())
            PushError(outcome.error, outcome.detail);
    };
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    const QStringList& p = command.parameters;
    const bool q = command.query;

    switch (entry.id) {
    case Id::Idn:
        if (ExpectParameters(command, 0))
            *answers << instrument_.Identity();
        return;
    case Id::Rst:
        if (ExpectParameters(command, 0)) {
            // *RST clears the path but keeps this session's error queue, event registers and
            // enables.
            path_.clear();
            done(instrument_.Reset());
        }
        return;
    case Id::Cls:
        if (ExpectParameters(command, 0)) {
            errors_.Clear();
            esr_ = 0;
            // Collecting before zeroing moves the baselines past what happened so far, so earlier
            // events are not reported again, though a questionable flag still set or a program
            // still running comes back at the next collect; the enables stay.
            CollectQuestionable();
            CollectOperation();
            questionableEvents_ = 0;
            operationEvents_ = 0;
            opcPending_ = false;
        }
        return;
    case Id::Esr:
        if (ExpectParameters(command, 0)) {
            // Collected first so that a pending *OPC whose run has ended shows in the answer;
            // reading clears the register.
            CollectOperation();
            *answers << QString::number(esr_);
            esr_ = 0;
        }
        return;
    case Id::Ese:
    case Id::Sre: {
        // *ESE and *SRE share one path through a reference to their register.
        int& reg = entry.id == Id::Ese ? ese_ : sre_;
        if (q) {
            if (ExpectParameters(command, 0))
                *answers << QString::number(reg);
            return;
        }
        int value = 0, error = 0;
        if (!ExpectParameters(command, 1))
            return;
        // A failed parse leaves the register unchanged and reports the parameter as its detail.
        if (ParseByte(p[0], &value, &error))
            reg = value;
        else
            PushError(error, p[0]);
        return;
    }
    case Id::Stb:
        if (ExpectParameters(command, 0)) {
            // Both event registers are brought up to date before the summary bits are computed.
            CollectQuestionable();
            CollectOperation();
            *answers << QString::number(StatusByte());
        }
        return;
    case Id::Opc:
        if (!ExpectParameters(command, 0))
            return;
        // *OPC? and *WAI hold this client's next commands until its own run has ended;
        // *OPC sets its bit then, without holding anything.
        if (q && instrument_.RunOfClient(client_)) {
            // Held, not answered: Step runs *OPC? again on later calls until this client's run has
            // ended, and then it answers 1.
            waitingForRun_ = true;
            return;
        }
        // Once nothing is held, each form waits on WaitWritesDone before completing.
        instrument_.WaitWritesDone();
        if (q) {
            *answers << QStringLiteral("1");
        } else if (instrument_.RunOfClient(client_)) {
            // The bit is set later by CollectOperation, when the run ends.
            opcPending_ = true;
        } else {
            esr_ |= OperationComplete;
        }
        return;
    case Id::Wai:
        if (!ExpectParameters(command, 0))
            return;
        // *WAI gives no answer; while this client's run lasts it holds itself, and with it the
        // commands that follow.
        if (instrument_.RunOfClient(client_))
            waitingForRun_ = true;
        else
            instrument_.WaitWritesDone();
        return;
    case Id::Tst:
        if (ExpectParameters(command, 0)) {
            QString detail;
            const int result = instrument_.SelfTest(&detail);
            // A failing self-test both pushes -330 with the detail and answers the nonzero result.
            if (result != 0)
                PushError(ScpiError::SelfTestFailed, detail);
            *answers << QString::number(result);
        }
        return;
    // The error queries consume what they report; only the count leaves the queue as it is.
    case Id::SystemError:
        if (ExpectParameters(command, 0))
            *answers << errors_.Next();
        return;
    case Id::SystemErrorAll:
        if (ExpectParameters(command, 0))
            *answers << errors_.All();
        return;
    case Id::SystemErrorCode:
        if (ExpectParameters(command, 0))
            *answers << QString::number(errors_.NextCode());
        return;
    case Id::SystemErrorCodeAll:
        if (ExpectParameters(command, 0))
            *answers << errors_.AllCodes();
        return;
    case Id::SystemErrorCount:
        if (ExpectParameters(command, 0))
            *answers << QString::number(errors_.Count());
        return;
    case Id::SystemRemote:
        if (ExpectParameters(command, 0))
            done(instrument_.TakeRemote());
        return;
    case Id::SystemRemoteLock:
        if (ExpectParameters(command, 0))
            done(instrument_.TakeRemote(true));
        return;
    case Id::SystemLocal:
        // GiveLocal returns no outcome, so this command pushes no error of its own.
        if (ExpectParameters(command, 0))
            instrument_.GiveLocal();
        return;
    case Id::SystemVersion:
        if (ExpectParameters(command, 0))
            *answers << QStringLiteral("1999.0");
        return;
    case Id::SystemCommStatistics:
        if (ExpectParameters(command, 0))
            *answers << instrument_.LineStatistics();
        return;
    case Id::SystemCommStatisticsReset:
        // Counters are the line's, not the load's: clearing them needs no hold on the load.
        if (ExpectParameters(command, 0))
            instrument_.ResetLineStatistics();
        return;
    case Id::Function:
        if (q) {
            if (ExpectParameters(command, 0))
                *answers << FunctionText(instrument_.Function());
        } else if (ExpectParameters(command, 1)) {
            // A name that is no mode is -224 with the parameter as detail; the instrument's
            // refusal comes through done.
            if (const int mode = FunctionMode(p[0]))
                done(instrument_.SetFunction(mode));
            else
                PushError(ScpiError::IllegalParameterValue, p[0]);
        }
        return;
    case Id::Current:
    case Id::Voltage:
    case Id::Resistance:
    case Id::Power: {
        const int mode = ModeOf(entry.id);
        if (q) {
            // A bare query answers the level set now; a query with MAX answers the maximum without
            // changing anything.
            if (p.isEmpty()) {
                *answers << ScpiNumberText(instrument_.Level(mode));
                return;
            }
            if (!ExpectParameters(command, 1))
                return;
            const ScpiNumber which = ParseScpiNumber(p[0], UnitOf(mode));
            const double maximum = instrument_.LevelMaximum(mode);
            // A number, or any parse error including a wrong unit, is -224 here: only MIN, MAX and
            // DEF can be queried.
            if (which.error || which.kind == ScpiNumber::Value)
                PushError(ScpiError::IllegalParameterValue, p[0]);
            else
                *answers << ScpiNumberText(which.kind == ScpiNumber::Minimum ? 0.0
                                           : which.kind == ScpiNumber::Maximum ? maximum
                                                                               : DefaultLevel(mode, maximum));
            return;
        }
        double value = 0;
        // LevelParameter runs only when the count is right, so one command never pushes two errors
        // here.
        if (ExpectParameters(command, 1) && LevelParameter(p[0], mode, &value))
            done(instrument_.SetLevel(mode, value));
        return;
    }
    case Id::Input:
    case Id::InputShort: {
        const bool input = entry.id == Id::Input;
        if (q) {
            if (ExpectParameters(command, 0))
                *answers << flag(input ? instrument_.Input() : instrument_.Short());
            return;
        }
        bool on = false;
        if (!ExpectParameters(command, 1))
            return;
        // ON, OFF and numbers are accepted; anything else is -224, and nothing is sent to the
        // instrument.
        if (!ParseScpiBoolean(p[0], &on))
            PushError(ScpiError::IllegalParameterValue, p[0]);
        else
            done(input ? instrument_.SetInput(on) : instrument_.SetShort(on));
        return;
    }
    case Id::MeasureVoltage:
    case Id::MeasureCurrent:
    case Id::MeasurePower:
    case Id::MeasureResistance:
    case Id::MeasureAll:
    case Id::FetchVoltage:
    case Id::FetchCurrent:
    case Id::FetchPower:
    case Id::FetchResistance:
    case Id::FetchAll: {
        if (!ExpectParameters(command, 0))
            return;
        // MEASure and READ answer with a reading taken after the command; FETCh with the
        // latest one at once.
        // The FETCh ids follow the MEASure ids in the same order.
        const bool fetch = entry.id >= Id::FetchVoltage && entry.id <= Id::FetchAll;
        RemoteReadings r;
        if (fetch) {
            r = instrument_.Readings();
        } else if (const RemoteOutcome read = instrument_.FreshReadings(&r); !read.Ok()) {
            // Not the old reading as if it were new: the not-a-number value answers, so
            // that the client does not wait for an answer in vain, and the error says why.
            done(read);
            // Each of the four readings then answers 9.91E+37 through ScpiReadingText, after the
            // error was pushed.
            const double none = std::numeric_limits<double>::quiet_NaN();
            r = {none, none, none, none};
        }
        // A FETCh id is shifted onto its MEASure id by enum offset: FetchPower is FetchVoltage
        // plus 2, so it becomes MeasurePower.
        const Id what = fetch ? Id(int(entry.id) - int(Id::FetchVoltage) + int(Id::MeasureVoltage)) : entry.id;
        switch (what) {
        case Id::MeasureVoltage: *answers << ScpiReadingText(r.voltage); break;
        case Id::MeasureCurrent: *answers << ScpiReadingText(r.current); break;
        case Id::MeasurePower: *answers << ScpiReadingText(r.power); break;
        case Id::MeasureResistance: *answers << ScpiReadingText(r.resistance); break;
        // MeasureAll and FetchAll give one answer of four values: voltage, current, power,
        // resistance, separated by commas.
        default:
            *answers << QStringList{ScpiReadingText(r.voltage), ScpiReadingText(r.current), ScpiReadingText(r.power),
                                    ScpiReadingText(r.resistance)}
                            .join(QLatin1Char(','));
        }
        return;
    }
    case Id::Questionable:
        // The event register: every flag set since the last read, cleared by reading.
        if (ExpectParameters(command, 0)) {
            CollectQuestionable();
            *answers << QString::number(questionableEvents_);
            questionableEvents_ = 0;
        }
        return;
    case Id::QuestionableCondition:
        // The condition is the instrument's flags now, not this session's events, and reading it
        // clears nothing.
        if (ExpectParameters(command, 0))
            *answers << QString::number(instrument_.QuestionableFlags());
        return;
    case Id::QuestionableEnable:
    case Id::OperationEnable: {
        int& enable = entry.id == Id::QuestionableEnable ? questionableEnable_ : operationEnable_;
        if (q) {
            if (ExpectParameters(command, 0))
                *answers << QString::number(enable);
            return;
        }
        if (!ExpectParameters(command, 1))
            return;
        const ScpiNumber number = ParseScpiNumber(p[0], QString());
        // Rounded before the checks; for MIN, MAX or DEF the value is 0 and goes unused. 3.6 is
        // stored as 4, and 32768 is -222.
        const double rounded = std::round(number.value);
        if (number.error || number.kind != ScpiNumber::Value)
            PushError(number.error ? number.error : ScpiError::IllegalParameterValue, p[0]);
        else if (!(rounded >= 0 && rounded <= 32767))
            PushError(ScpiError::DataOutOfRange, p[0]);
        else
            enable = int(rounded);
        return;
    }
    case Id::StatusPreset:
        if (ExpectParameters(command, 0)) {
            // Only the two enables are zeroed; events, *ESE and *SRE stay.
            questionableEnable_ = 0;
            operationEnable_ = 0;
        }
        return;
    case Id::Operation:
        if (ExpectParameters(command, 0)) {
            CollectOperation();
            *answers << QString::number(operationEvents_);
            operationEvents_ = 0;
        }
        return;
    case Id::OperationCondition:
        if (ExpectParameters(command, 0))
            *answers << QString::number(instrument_.ProgramRunning() ? OperationRunning : 0);
        return;
    case Id::ProgramLoad:
    case Id::TestLoad: {
        if (!ExpectParameters(command, 1))
            return;
        QString name;
        // The name must be one quoted string, as "list1.csv" or 'list1.csv'; LoadFile judges the
        // name itself.
        if (!UnquoteScpiString(p[0], &name))
            PushError(ScpiError::DataType, QStringLiteral("a file name in quotes is expected"));
        else
            done(instrument_.LoadFile(entry.id == Id::ProgramLoad ? RemoteInstrument::FileKind::List
                                                                 : RemoteInstrument::FileKind::Test,
                                      name));
        return;
    }
    case Id::TestRun:
        if (ExpectParameters(command, 0))
            done(instrument_.RunTest(client_));
        return;
    case Id::TestStop:
        if (ExpectParameters(command, 0))
            done(instrument_.StopTest(client_));
        return;
    case Id::TestResult:
        if (ExpectParameters(command, 0))
            *answers << instrument_.TestResult();
        return;
    case Id::ProgramRun:
        if (ExpectParameters(command, 0))
            done(instrument_.RunProgram(client_));
        return;
    case Id::ProgramStop:
        if (ExpectParameters(command, 0))
            done(instrument_.StopProgram(client_));
        return;
    case Id::ProgramState:
        if (ExpectParameters(command, 0))
            *answers << (instrument_.ProgramRunning() ? QStringLiteral("RUN") : QStringLiteral("IDLE"));
        return;
    }
}
