#pragma once
// The current a load draws in dynamic (transient) mode: level A for width A, a ramp of
// `rising` ms up to level B, level B for width B, a ramp of `falling` ms back to A.
// Continuous mode repeats this; pulse mode sits at A and runs one A->B->A pulse per
// trigger; toggle mode sits at A and moves to the other level on each trigger.

#include "sim/SimTypes.h"

class DynamicWaveform {
public:
    // Starts at level A with the given parameters.
    void start(const SimDynamicPara& para);
    void advance(double seconds);
    void trigger();
    // Target current now.
    double current() const;
    // Seconds until the waveform next changes its slope (a useful step size); infinite
    // when it will not change without a trigger.
    double secondsToNextCorner() const;

private:
    double levelBetween(double from, double to, double elapsedMs, double rampMs) const;
    SimDynamicPara m_para;
    double m_elapsedMs = 0;       // continuous: time since start; pulse/toggle: since the trigger
    bool m_pulseRunning = false;  // pulse mode
    bool m_towardB = false;       // toggle mode: the level the last trigger chose
    bool m_triggered = false;     // toggle mode: a trigger has happened
    double m_toggleFrom = 0;      // toggle mode: level when the last trigger came
};
