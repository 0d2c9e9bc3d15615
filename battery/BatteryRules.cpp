/*
 * Converts step-table text into currents and delays, picks the next step, and checks end
 * conditions, the capacitor measurement, the logging schedule and the run clock text. Every
 * function takes the run state as arguments and returns a new value, except AdvanceSaveSchedule,
 * which updates the schedule in place.
 */
#include "battery/BatteryRules.h"

#include "app/FeatureParaStru.h"
#include "app/NumberText.h"
#include "app/Utils.h"

#include <cmath>

namespace {

// Keeps `decimals` decimals, rounded half up as the table has always done it.
double RoundHalfUp(double value, double scale)
{
    // Example: 1.23456 with scale 10000 gives trunc(12346.1) / 10000 = 1.2346.
    return std::trunc(value * scale + 0.5) / scale;
}

constexpr double kVoltageTolerance = 0.0001;

} // namespace

double StepCurrentFromText(const QString& text, double ccMax)
{
    const double value = StrToFloatLoose(text);
    if (value < 0)
        return 0;
    return value > ccMax ? ccMax : value;
}

int StepDelayMsFromText(const QString& text)
{
    // Example: "1.5" gives 1500 ms. The result is clamped to at least 100 and at most 2000000000
    // so that it fits in an int.
    const double ms = std::trunc(StrToFloatLoose(text) * 1000 + 0.5);
    return ms < 100 ? 100 : (ms > 2e9 ? 2000000000 : int(ms));
}

QString NormaliseCurrentCell(const QString& text, double ccMax)
{
    double value = StrToFloatLoose(text);
    if (value > ccMax)
        value = ccMax;
    // The cap at ccMax is applied before rounding, and a negative value becomes 0 only after
    // rounding.
    value = RoundHalfUp(value, 10000);
    if (value < 0)
        value = 0;
    return FloatToSysText(value);
}

QString NormaliseDurationCell(const QString& text)
{
    double value = RoundHalfUp(StrToFloatLoose(text), 1000);
    if (value < 0)
        value = 0;
    return FloatToSysText(value);
}

int NextStepIndex(int stepIndex, int rowCount, bool repeat)
{
    // With 0 or 1 rows the step is held. Example with 3 rows: 1→2, 2→3, then 3→1 with repeat on or
    // 0 with it off.
    if (rowCount < 2)
        return 0;
    if (stepIndex < rowCount)
        return stepIndex + 1;
    return repeat ? 1 : 0;
}

RunEnd CheckEndConditions(const BatteryTestParaStru& para, double voltage, double capacityAh, quint32 elapsedMs)
{
    // The checks run in a fixed order, and only the first condition met is reported.
    if (para.CheckSafeVoltage && voltage <= para.SafeVoltage + kVoltageTolerance)
        return RunEnd::SafeVoltage;
    if (para.CheckRunTime && elapsedMs / 1000.0 >= para.RunTimeTotal + 0.01)
        return RunEnd::RunTime;
    if (para.CheckRunCapacity && capacityAh >= para.RunCapacity)
        return RunEnd::Capacity;
    return RunEnd::None;
}

CapacitorState StepCapacitor(CapacitorState state, double voltage, double current, quint32 now,
                             double startVoltage, double endVoltage)
{
    switch (state.phase) {
    case 0:
        if (voltage < startVoltage + kVoltageTolerance) {
            state.startTick = state.lastTick = now;
            state.phase = 1;
        }
        break;
    case 1:
        state.lastTick = now;
        // Integer division floors the time to tenths of a second. Example: 12345 ms becomes 123,
        // shown as 12.3 s.
        state.seconds = double((now - state.startTick) / 100) / 10.0;
        // Until the voltage has fallen by the tolerance, the division is skipped and the last
        // farads value is kept.
        if (startVoltage - voltage >= kVoltageTolerance) {
            state.farads = state.seconds * current / (startVoltage - voltage);
            state.faradsValid = true;
        }
        if (voltage <= endVoltage + kVoltageTolerance)
            state.phase = 2;
        break;
    default:
        break;
    }
    return state;
}

bool AdvanceSaveSchedule(SaveSchedule& schedule, quint32 now, const QDateTime& wallNow, int intervalSeconds)
{
    // Example with a 5 s interval: an elapsed time of 5300 ms moves lastTick on by exactly 5000
    // and keeps the schedule's phase, while 8000 ms (over 7000) resynchronises to now and the wall
    // clock.
    const quint32 elapsed = now - schedule.lastTick;   // unsigned: right across a wrap
    const quint32 interval = quint32(intervalSeconds) * 1000u;
    if (elapsed < interval)
        return false;
    if (elapsed < interval + 2000u) {
        schedule.lastTick += interval;
        schedule.lastTime = schedule.lastTime.addSecs(intervalSeconds);
    } else {
        schedule.lastTick = now;
        schedule.lastTime = wallNow;
    }
    return true;
}

QString RunClockText(int hours, int minutes, int seconds)
{
    return QString::asprintf("%02d:%02d:%02d", hours, minutes, seconds);
}

QString RunClockText(quint32 elapsedMs)
{
    const quint32 s = elapsedMs / 1000;
    // Example: 3725000 ms is 3725 s, which gives "01:02:05".
    return RunClockText(int(s / 3600), int((s % 3600) / 60), int(s % 60));
}
