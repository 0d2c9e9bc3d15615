#pragma once
// The device under test on the load's input: a supply with internal resistance and an
// optional current limit, a battery whose voltage falls with the charge drawn, or a
// capacitor that discharges. It is seen by the load as an open-circuit voltage behind a
// resistance, with a current the source cannot exceed.

#include "sim/SimTypes.h"

// Open-circuit voltage of a battery at a state of charge (1 full, 0 empty): a flat
// plateau falling gently, a knee near empty, and a collapse to 0 when drained further.
double BatteryOpenCircuitVoltage(double fullVoltage, double stateOfCharge);

class SourceDevice {
public:
    explicit SourceDevice(const SimDeviceConfig& config = SimDeviceConfig());

    const SimDeviceConfig& config() const { return m_config; }
    double openCircuitVoltage() const;
    double internalResistance() const { return m_config.internalResistance; }
    // Most current the source can deliver at all (infinite for an unlimited source).
    double currentLimit() const;
    // Takes `amps` from the source for `seconds`.
    void draw(double amps, double seconds);
    double chargeDrawnAh() const { return m_drawnAh; }

private:
    SimDeviceConfig m_config;
    double m_drawnAh = 0.0;
    double m_capacitorVoltage = 0.0;
};
