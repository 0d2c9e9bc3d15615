#pragma once
// The decisions of a battery or capacitor discharge run, as small pure functions of the
// run state, so each reads like the rule it implements and is tested without a load.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

struct BatteryTestParaStru;

// ---- Step table cells ------------------------------------------------------------------

// The current of a step cell: the loose number, negative taken as 0, above ccMax as ccMax.
double StepCurrentFromText(const QString& text, double ccMax);
// The duration of a step cell in ms: seconds × 1000 rounded half up, at least 100.
int StepDelayMsFromText(const QString& text);
// A cell as it stands after the operator edited it: current cells capped at ccMax and
// kept to 4 decimals, duration cells to 3 decimals, negatives 0, written in the shortest
// general form with the system's separator.
QString NormaliseCurrentCell(const QString& text, double ccMax);
QString NormaliseDurationCell(const QString& text);

// ---- Steps -----------------------------------------------------------------------------

// The step after `stepIndex` (1..rowCount), or 0 when the current step is held: a single
// row is held for the whole run; after the last row the run starts again at row 1 with
// repeat on and holds the last row otherwise.
int NextStepIndex(int stepIndex, int rowCount, bool repeat);

// ---- End conditions --------------------------------------------------------------------

enum class RunEnd { None, SafeVoltage, RunTime, Capacity };

// Which end condition stops the run now, checked in the order safe voltage (reached at
// safe voltage + 0.0001 V), run time (elapsed seconds ≥ set seconds + 0.01), capacity.
RunEnd CheckEndConditions(const BatteryTestParaStru& para, double voltage, double capacityAh, quint32 elapsedMs);

// ---- Capacitor measurement -------------------------------------------------------------

struct CapacitorState {
    int phase = 0;           // 0 waiting for the start voltage, 1 measuring, 2 finished
    quint32 startTick = 0;
    quint32 lastTick = 0;
    double seconds = 0;      // measured time as shown, tenths of a second
    double farads = 0;       // measured capacitance
    bool faradsValid = false;
};

// One end-condition tick of the capacitor measurement: phase 1 starts when the voltage
// falls below start + 0.0001 V, measures time in tenths of a second and capacitance =
// time × current ÷ (start − voltage) once the voltage has fallen by 0.0001 V, and
// finishes at end + 0.0001 V.
CapacitorState StepCapacitor(CapacitorState state, double voltage, double current, quint32 now,
                             double startVoltage, double endVoltage);

// ---- Logging schedule ------------------------------------------------------------------

struct SaveSchedule {
    quint32 lastTick = 0;     // tick of the last logged row
    QDateTime lastTime;       // its time stamp
};

// Whether a row is due at `now`; when it is, `schedule` moves on: by exactly the interval
// while the log keeps up, or to now and the wall clock `wallNow` when the log is two
// seconds or more behind its schedule.
bool AdvanceSaveSchedule(SaveSchedule& schedule, quint32 now, const QDateTime& wallNow, int intervalSeconds);

// ---- Texts -----------------------------------------------------------------------------

// The run clock "hh:mm:ss" of elapsed milliseconds; hours may pass two digits.
QString RunClockText(quint32 elapsedMs);
QString RunClockText(int hours, int minutes, int seconds);
