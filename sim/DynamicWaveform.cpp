/*
 * Computes the dynamic-mode target current from elapsed time alone. start() resets the state,
 * advance() adds time, and trigger() begins a pulse or a toggle. current() and
 * secondsToNextCorner() read the same time and parameters without changing them. Negative widths
 * and ramps count as zero throughout, so a bad parameter shortens a phase instead of reversing
 * time.
 */
#include "sim/DynamicWaveform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kInfinity = std::numeric_limits<double>::infinity();
double NonNegative(float v) { return std::max(0.0, double(v)); }
}

void DynamicWaveform::start(const SimDynamicPara& para)
{
    m_para = para;
    m_elapsedMs = 0;
    m_pulseRunning = false;
    m_towardB = false;
    m_triggered = false;
    m_toggleFrom = para.levelA;
}

void DynamicWaveform::advance(double seconds)
{
    if (seconds <= 0)
        return;
    m_elapsedMs += seconds * 1000.0;
    // A pulse ends once its rise, width B and fall have all passed. With rise 1, width B 5 and
    // fall 2 ms, it stops at 8 ms, and from then on current() returns level A.
    if (m_para.triggerMode == 1 && m_pulseRunning) {
        const double pulseMs = NonNegative(m_para.risingMs) + NonNegative(m_para.widthBMs) + NonNegative(m_para.fallingMs);
        if (m_elapsedMs >= pulseMs)
            m_pulseRunning = false;
    }
}

void DynamicWaveform::trigger()
{
    if (m_para.triggerMode == 1) {
        if (!m_pulseRunning) {   // a trigger during a pulse does not restart it
            m_pulseRunning = true;
            m_elapsedMs = 0;
        }
    } else if (m_para.triggerMode == 2) {
        // The level is taken before the direction flips, so a trigger that comes mid-ramp starts
        // the new ramp from where the old one had got to, not from the far level.
        m_toggleFrom = current();
        m_towardB = !m_towardB;
        m_triggered = true;
        m_elapsedMs = 0;
    }
}

double DynamicWaveform::levelBetween(double from, double to, double elapsedMs, double rampMs) const
{
    // A zero-length or finished ramp gives the end level; otherwise the level is linear in time.
    // From 2 A to 6 A over 4 ms, 1 ms in gives 2 + 4 * 1 / 4 = 3 A.
    if (rampMs <= 0 || elapsedMs >= rampMs)
        return to;
    return from + (to - from) * elapsedMs / rampMs;
}

double DynamicWaveform::current() const
{
    const double a = m_para.levelA, b = m_para.levelB;
    const double wA = NonNegative(m_para.widthAMs), wB = NonNegative(m_para.widthBMs);
    const double rise = NonNegative(m_para.risingMs), fall = NonNegative(m_para.fallingMs);
    switch (m_para.triggerMode) {
    case 1: {
        if (!m_pulseRunning)
            return a;
        const double t = m_elapsedMs;
        if (t < rise)
            return levelBetween(a, b, t, rise);
        if (t < rise + wB)
            return b;
        return levelBetween(b, a, t - rise - wB, fall);
    }
    case 2:
        if (!m_triggered)
            return a;
        return levelBetween(m_toggleFrom, m_towardB ? b : a, m_elapsedMs, m_towardB ? rise : fall);
    default: {
        const double period = wA + rise + wB + fall;
        if (period <= 0)
            return a;
        // Example: widths A and B of 10 ms, no ramps, 25 ms elapsed. The period is 20, so t = 5
        // and the level is A.
        const double t = std::fmod(m_elapsedMs, period);
        if (t < wA)
            return a;
        if (t < wA + rise)
            return levelBetween(a, b, t - wA, rise);
        if (t < wA + rise + wB)
            return b;
        return levelBetween(b, a, t - wA - rise - wB, fall);
    }
    }
}

double DynamicWaveform::secondsToNextCorner() const
{
    const double wA = NonNegative(m_para.widthAMs), wB = NonNegative(m_para.widthBMs);
    const double rise = NonNegative(m_para.risingMs), fall = NonNegative(m_para.fallingMs);
    double remainingMs = kInfinity;
    switch (m_para.triggerMode) {
    case 1:
        if (m_pulseRunning) {
            // The first corner still ahead is chosen. With rise 1, width B 5, fall 2 and 3 ms
            // elapsed, the corner at 6 leaves 3 ms.
            for (double corner : {rise, rise + wB, rise + wB + fall})
                if (corner > m_elapsedMs) { remainingMs = corner - m_elapsedMs; break; }
        }
        break;
    case 2: {
        const double ramp = m_towardB ? rise : fall;
        if (m_triggered && m_elapsedMs < ramp)
            remainingMs = ramp - m_elapsedMs;
        break;
    }
    default: {
        const double period = wA + rise + wB + fall;
        if (period <= 0)
            break;
        const double t = std::fmod(m_elapsedMs, period);
        for (double corner : {wA, wA + rise, wA + rise + wB, period})
            if (corner > t) { remainingMs = corner - t; break; }
        break;
    }
    }
    return remainingMs / 1000.0;
}
