#pragma once
// Where the load and the source meet: the operating point (voltage at the input, current
// drawn) that a regulation mode reaches against a source with open-circuit voltage Voc,
// internal resistance R and a current limit. The source delivers V = Voc - I*R up to its
// current limit; at the limit its voltage falls to whatever the load lets it fall to.

#include <limits>

struct SourceCurve {
    double openCircuitVoltage = 0;
    double internalResistance = 0;
    double currentLimit = std::numeric_limits<double>::infinity();
};

enum class RegulationKind { ConstantCurrent, ConstantVoltage, ConstantResistance, ConstantPower, Short };

struct OperatingPoint {
    double voltage = 0;
    double current = 0;         // may be infinite: an ideal source against CV (the load trips)
    bool unregulated = false;   // the set value cannot be reached with this source
};

// `setValue` is A, V, ohm or W by kind; for Short it is ignored and the current stops at
// `loadCurrentCap` (the most the load itself takes).
OperatingPoint Regulate(const SourceCurve& source, RegulationKind kind, double setValue, double loadCurrentCap);
