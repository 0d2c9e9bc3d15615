#pragma once
// The electronic load behind the Modbus map: its registers and coils, the command codes
// written to register 0x0A00, regulation in CC, CV, CW, CR, dynamic mode, short circuit
// and battery discharge against the device under test, the capacity counter, and the
// protection that switches the input off. Not thread-safe: the simulator locks around it.

#include "link/codec/LoadCommands.h"
#include "sim/DynamicWaveform.h"
#include "sim/Regulation.h"
#include "sim/SimTypes.h"
#include "sim/SourceDevice.h"

#include <QList>
#include <optional>

class LoadModel {
public:
    explicit LoadModel(const SimConfig& config = SimConfig());

    // Moves simulated time on: the device discharges, the capacity counts, the dynamic
    // waveform runs, protection trips when a limit is crossed.
    void advance(double seconds);
    double simTime() const { return m_time; }

    SimLoadState state() const;
    // Takes the settable fields of `edited` (the measured ones are ignored).
    void applyState(const SimLoadState& edited);
    void setDevice(const SimDeviceConfig& device);
    const SimDeviceConfig& device() const { return m_device.config(); }
    void setMeasuredOverride(float volts, float amps);
    void clearMeasuredOverride();
    void forceProtection(const SimProtection& forced);
    SimProtection reportedProtection() const;

    // Modbus access: each returns 0, or the exception code the load answers with.
    quint8 readCoils(quint16 start, quint16 count, QList<bool>& bits) const;
    quint8 writeCoil(quint16 address, bool on);
    quint8 readRegisters(quint16 start, quint16 count, QList<quint16>& words) const;
    // All values are checked before any is taken; a command in the frame runs last, with
    // the values of the same frame already in place.
    quint8 writeRegisters(quint16 start, const QList<quint16>& words);
    quint8 executeCommand(int code);

    static bool IsReadableRegister(quint16 address);
    static bool IsWritableRegister(quint16 address);

private:
    OperatingPoint operatingPoint() const;
    void refresh();
    double currentCap() const;
    double voltageCap() const;
    double powerCap() const;
    std::optional<quint32> floatBits(quint16 base) const;
    void setFloat(quint16 base, float value);

    SimConfig m_config;
    SimLoadState m_s;              // register and coil values (measured fields unused)
    SimProtection m_forced;
    SourceDevice m_device;
    DynamicWaveform m_waveform;
    OperatingPoint m_point;        // operating point after the last refresh
    std::optional<std::pair<float, float>> m_override;
    double m_time = 0;
};
