#include "sim/Regulation.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kTolerance = 1e-9;

// Most current the source gives: its limit, or what flows with its terminals shorted.
double MaxSourceCurrent(const SourceCurve& s)
{
    const double shorted = s.internalResistance > 0 ? s.openCircuitVoltage / s.internalResistance
                                                    : std::numeric_limits<double>::infinity();
    return std::min(s.currentLimit, shorted);
}

// Terminal voltage on the resistive part of the curve.
double LinearVoltage(const SourceCurve& s, double current)
{
    return s.openCircuitVoltage - current * s.internalResistance;
}

OperatingPoint Idle(const SourceCurve& s, bool unregulated = false)
{
    return {s.openCircuitVoltage, 0.0, unregulated};
}
}

OperatingPoint Regulate(const SourceCurve& s, RegulationKind kind, double setValue, double loadCurrentCap)
{
    const double voc = s.openCircuitVoltage;
    if (voc <= 0)
        return {voc, 0.0, kind != RegulationKind::Short && setValue > 0};
    const double rint = std::max(0.0, s.internalResistance);
    const double imax = MaxSourceCurrent(s);

    switch (kind) {
    case RegulationKind::ConstantCurrent: {
        if (setValue <= 0)
            return Idle(s);
        if (setValue <= imax + kTolerance)
            return {std::max(0.0, LinearVoltage(s, setValue)), setValue, false};
        return {0.0, imax, true};   // the source collapses before the set current flows
    }
    case RegulationKind::ConstantVoltage: {
        if (setValue >= voc)
            return Idle(s, setValue > voc + kTolerance);
        const double linear = rint > 0 ? (voc - setValue) / rint : std::numeric_limits<double>::infinity();
        if (linear <= s.currentLimit)
            return {setValue, linear, false};
        return {setValue, s.currentLimit, false};   // source at its limit, load holds the voltage
    }
    case RegulationKind::ConstantResistance: {
        if (setValue <= 0)
            return {0.0, std::min(imax, loadCurrentCap), true};
        const double linear = voc / (setValue + rint);
        if (linear <= s.currentLimit)
            return {linear * setValue, linear, false};
        return {s.currentLimit * setValue, s.currentLimit, false};
    }
    case RegulationKind::ConstantPower: {
        if (setValue <= 0)
            return Idle(s);
        double current = std::numeric_limits<double>::infinity();
        if (rint <= 0) {
            current = setValue / voc;
        } else {
            const double disc = voc * voc - 4.0 * rint * setValue;
            if (disc >= 0)
                current = (voc - std::sqrt(disc)) / (2.0 * rint);
        }
        // Past the source's current limit the power only falls, so a solution beyond the
        // limit means the set power cannot be reached.
        if (current <= s.currentLimit)
            return {LinearVoltage(s, current), current, false};
        // More power than the source can give: stay at its maximum power point.
        const double best = std::min(rint > 0 ? voc / (2.0 * rint) : s.currentLimit, s.currentLimit);
        return {LinearVoltage(s, best), best, true};
    }
    case RegulationKind::Short: {
        const double current = std::min(imax, loadCurrentCap);
        if (current >= imax - kTolerance)
            return {0.0, current, false};
        return {std::max(0.0, LinearVoltage(s, current)), current, false};
    }
    }
    return Idle(s);
}
