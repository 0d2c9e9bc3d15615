#pragma once
// One client's conversation: executes the commands of each message in order against the
// instrument and collects the answers of its queries into one reply line. Holds the
// client's own error queue and status bytes (*ESR, *ESE, *SRE), so two clients never see
// each other's errors.
//
// A command that fails queues its error, and the settings after it in the same message
// are not carried out (an input switched on after a rejected level is not what the
// script meant); the queries after it still answer, so `CURR 99;*OPC?` answers "1" and
// leaves -222 in the queue, and a client never waits for a reply that will not come. A
// query that is itself in error queues its error and gives no answer, as on any instrument.

#include "remote/ScpiErrors.h"

#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>

#include "remote/ScpiMessage.h"

class RemoteInstrument;
struct ScpiCommandEntry;

class ScpiSession {
public:
    // Standard event status bits.
    static constexpr int OperationComplete = 1 << 0;
    static constexpr int QueryError = 1 << 2;
    static constexpr int DeviceError = 1 << 3;
    static constexpr int ExecutionError = 1 << 4;
    static constexpr int CommandError = 1 << 5;
    // Status byte bits.
    static constexpr int QuestionableSummary = 1 << 3;
    static constexpr int OperationSummary = 1 << 7;
    // Operation status bit: a LIST program or a Go/NoGo test runs (a sweep).
    static constexpr int OperationRunning = 1 << 3;
    static constexpr int ErrorQueueNotEmpty = 1 << 2;

    // `client` tells the instrument which client a run belongs to.
    explicit ScpiSession(RemoteInstrument& instrument, int client = 0);

    // Executes one message (a line without its end). Returns the answers of its queries
    // joined by ';' and ended by '\n', or nothing when it held no query. Stops at a wait
    // for a run, dropping the rest of the message: the server steps instead.
    QByteArray Execute(const QString& message);

    // The same a command at a time, so that the server can serve other clients between
    // two commands: Begin a message, Step while Busy, then TakeReply.
    void Begin(const QString& message);
    bool Busy() const { return next_ < commands_.size(); }
    void Step();
    // The last step found *OPC? or *WAI waiting for a run this client started: the same
    // command is tried again at the next step, and the server serves the others meanwhile.
    bool WaitingForRun() const { return waitingForRun_; }
    QByteArray TakeReply();

    // Queues an error and sets its event status bit.
    void PushError(int code, const QString& detail = QString());
    ErrorQueue& Errors() { return errors_; }
    int EventStatus() const { return esr_; }
    int StatusByte() const;
    // Takes the protection events the instrument latched for this client into the
    // questionable event register.
    void CollectQuestionable();
    // Notes runs that started since the last look in the operation event register, and
    // completes a pending *OPC once this client's run has ended.
    void CollectOperation();

private:
    // Looks one command up and executes it.
    void RunCommand(const ScpiCommand& command);
    // Executes one command; an answer (if any) goes to `answers`.
    void Run(const ScpiCommand& command, const ScpiCommandEntry& entry, QStringList* answers);
    // A numeric level parameter for `mode` resolved and checked against its range.
    bool LevelParameter(const QString& text, int mode, double* value);
    bool ExpectParameters(const ScpiCommand& command, int count);

    RemoteInstrument& instrument_;
    int client_;
    QList<ScpiCommand> commands_;   // the message being executed
    qsizetype next_ = 0;
    QStringList answers_;
    bool failed_ = false;           // a command of the message failed
    ErrorQueue errors_;
    QStringList path_;   // the node path a relative header continues from
    int esr_ = 0;
    int ese_ = 0;
    int sre_ = 0;
    quint64 errorsPushed_ = 0;
    int questionableEvents_ = 0;    // latched until read or cleared
    int questionableEnable_ = 0;
    int operationEvents_ = 0;
    int operationEnable_ = 0;
    quint64 runsSeen_ = 0;
    bool opcPending_ = false;       // *OPC sent while this client's run went on
    bool waitingForRun_ = false;
};
