/*
 * Models the device on the load's input: default configurations per kind, a battery voltage curve
 * over state of charge, and a SourceDevice whose open-circuit voltage and current limit follow its
 * kind. draw adds the charge taken to m_drawnAh for every kind and also discharges a capacitor. As
 * a result, openCircuitVoltage falls as charge is drawn from a battery or a capacitor.
 */
#include "sim/SourceDevice.h"

#include <algorithm>
#include <cmath>
#include <limits>

SimDeviceConfig SimDefaultDevice(SimDeviceKind kind)
{
    SimDeviceConfig device;
    device.kind = kind;
    switch (kind) {
    case SimDeviceKind::Supply:
        break;
    case SimDeviceKind::Battery:
        device.openCircuitVoltage = 12.6;
        device.internalResistance = 0.05;
        device.supplyCurrentLimit = 0;
        device.capacityAh = 10.0;
        break;
    case SimDeviceKind::Capacitor:
        device.internalResistance = 0.01;
        device.supplyCurrentLimit = 0;
        device.capacitanceF = 1.0;
        device.startVoltage = 50.0;
        device.openCircuitVoltage = 50.0;
        break;
    }
    return device;
}

double BatteryOpenCircuitVoltage(double fullVoltage, double stateOfCharge)
{
    const double soc = std::min(stateOfCharge, 1.0);
    if (soc >= 0.0)
        return fullVoltage * (0.82 + 0.18 * soc - 0.12 * std::exp(-20.0 * soc));
    // Drained beyond its rating: the voltage collapses over the next 2 % of capacity.
    const double atEmpty = fullVoltage * (0.82 - 0.12);
    // At soc -0.02 the result reaches 0, and the max keeps it at 0 for any deeper drain.
    return std::max(0.0, atEmpty * (1.0 + soc / 0.02));
}

SourceDevice::SourceDevice(const SimDeviceConfig& config)
    : m_config(config), m_capacitorVoltage(std::max(0.0, config.startVoltage))
{
}

double SourceDevice::openCircuitVoltage() const
{
    switch (m_config.kind) {
    case SimDeviceKind::Supply:
        return m_config.openCircuitVoltage;
    case SimDeviceKind::Battery:
        if (m_config.capacityAh <= 0)
            return 0.0;
        return BatteryOpenCircuitVoltage(m_config.openCircuitVoltage, 1.0 - m_drawnAh / m_config.capacityAh);
    case SimDeviceKind::Capacitor:
        return m_capacitorVoltage;
    }
    return 0.0;
}

double SourceDevice::currentLimit() const
{
    if (m_config.kind == SimDeviceKind::Supply && m_config.supplyCurrentLimit > 0)
        return m_config.supplyCurrentLimit;
    return std::numeric_limits<double>::infinity();
}

void SourceDevice::draw(double amps, double seconds)
{
    if (amps <= 0 || seconds <= 0)
        return;
    m_drawnAh += amps * seconds / 3600.0;
    if (m_config.kind == SimDeviceKind::Capacitor && m_config.capacitanceF > 0)
    {
        // The drop is dV = I·t/C, so 2 A for 1 s on 1 F removes 2 V.
        m_capacitorVoltage -= amps * seconds / m_config.capacitanceF;
        if (m_capacitorVoltage < 1e-6)   // a microvolt left counts as empty
            m_capacitorVoltage = 0.0;
    }
}
