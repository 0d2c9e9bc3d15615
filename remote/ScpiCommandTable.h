#pragma once
// The commands the remote server knows, written as the instrument manuals write them:
// mnemonics in long form with the short form in capitals, optional parts in brackets
// (`[SOURce:]CURRent[:LEVel][:IMMediate]`). A header sent by a client is looked up here;
// anything not in this table is never executed.

#include <QList>
#include <QString>
#include <QStringList>

enum class ScpiCommandId {
    Idn, Rst, Cls, Esr, Ese, Stb, Opc, Wai, Sre, Tst,
    SystemError, SystemErrorAll, SystemErrorCode, SystemErrorCodeAll, SystemErrorCount, SystemRemote, SystemLocal, SystemRemoteLock, SystemVersion,
    SystemCommStatistics, SystemCommStatisticsReset,
    Function, Current, Voltage, Resistance, Power,
    Input, InputShort,
    MeasureVoltage, MeasureCurrent, MeasurePower, MeasureResistance, MeasureAll,
    FetchVoltage, FetchCurrent, FetchPower, FetchResistance, FetchAll,
    Questionable, QuestionableCondition, QuestionableEnable, StatusPreset,
    Operation, OperationCondition, OperationEnable,
    ProgramLoad, ProgramRun, ProgramStop, ProgramState,
    TestLoad, TestRun, TestStop, TestResult,
};

struct ScpiCommandEntry {
    ScpiCommandId id;
    QString pattern;
    bool settable;   // may be sent without '?'
    bool queryable;  // may be sent with '?'
};

// The table, in the order the README lists it.
const QList<ScpiCommandEntry>& ScpiCommands();

// The entry whose pattern the mnemonics `nodes` spell (a common command is one node
// "*IDN"), or null.
const ScpiCommandEntry* FindScpiCommand(const QStringList& nodes);
