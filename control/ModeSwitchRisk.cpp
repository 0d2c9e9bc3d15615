#include "control/ModeSwitchRisk.h"

#include "app/DataStru.h"

#include <algorithm>
#include <cmath>

namespace {
// Readings carry noise: a level within a milliunit or a thousandth of the present one is
// not more.
double Margin(double value)
{
    return std::max(0.001, std::abs(value) * 0.001);
}
} // namespace

bool ModeSwitchDrawsMore(int newMode, double level, double voltageNow, double currentNow)
{
    const double limit = currentNow + Margin(currentNow);
    switch (newMode) {
    case ModeCV:
        // The load holds the voltage down at the level: a source above it gives its limit.
        return level < voltageNow - Margin(voltageNow);
    case ModeCR:
        if (voltageNow <= Margin(voltageNow))
            return false;   // no source: nothing to draw
        return level <= 0 || voltageNow / level > limit;
    case ModeCW:
        if (voltageNow <= Margin(voltageNow))
            return false;
        return level / voltageNow > limit;
    default:
        return level > limit;
    }
}
