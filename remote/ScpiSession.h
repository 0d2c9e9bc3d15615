#pragma once
// One client's conversation: executes the commands of each message in order against the
// instrument and collects the answers of its queries into one reply line. Holds the
// client's own error queue and status bytes (*ESR, *ESE, *SRE), so two clients never see
// each other's errors.

#include "remote/ScpiErrors.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class RemoteInstrument;
struct ScpiCommand;
struct ScpiCommandEntry;

class ScpiSession {
public:
    // Standard event status bits.
    static constexpr int OperationComplete = 1 << 0;
    static constexpr int QueryError = 1 << 2;
    static constexpr int DeviceError = 1 << 3;
    static constexpr int ExecutionError = 1 << 4;
    static constexpr int CommandError = 1 << 5;

    explicit ScpiSession(RemoteInstrument& instrument);

    // Executes one message (a line without its end). Returns the answers of its queries
    // joined by ';' and ended by '\n', or nothing when it held no query.
    QByteArray Execute(const QString& message);

    // Queues an error and sets its event status bit.
    void PushError(int code, const QString& detail = QString());
    ErrorQueue& Errors() { return errors_; }
    int EventStatus() const { return esr_; }
    int StatusByte() const;

private:
    // Executes one command; an answer (if any) goes to `answers`.
    void Run(const ScpiCommand& command, const ScpiCommandEntry& entry, QStringList* answers);
    // A numeric level parameter for `mode` resolved and checked against its range.
    bool LevelParameter(const QString& text, int mode, double* value);
    bool ExpectParameters(const ScpiCommand& command, int count);

    RemoteInstrument& instrument_;
    ErrorQueue errors_;
    QStringList path_;   // the node path a relative header continues from
    int esr_ = 0;
    int ese_ = 0;
    int sre_ = 0;
    quint64 errorsPushed_ = 0;
};
