#pragma once
// The electronic load behind the Modbus map: its registers and coils, the command codes
// written to register 0x0A00, regulation in CC, CV, CW, CR, dynamic mode, short circuit
// and battery discharge against the device under test, the capacity counter, and the
// protection that switches the input off. Not thread-safe: the simulator locks around it.

#include "sim/DynamicWaveform.h"
#include "sim/Regulation.h"
#include "sim/SimTypes.h"
#include "sim/SourceDevice.h"

#include <QList>
#include <optional>

// Addresses of the load's Modbus map.
namespace LoadMap {
constexpr quint16 CoilRemote = 0x0500, CoilPanelLock = 0x0501, CoilTrigger = 0x0502, CoilSense = 0x0503;
constexpr quint16 CoilInput = 0x0510, CoilProtectionFirst = 0x0520, CoilProtectionLast = 0x0525;
constexpr quint16 RegCommand = 0x0A00;
constexpr quint16 RegSetCurrent = 0x0A01, RegSetVoltage = 0x0A03, RegSetPower = 0x0A05, RegSetResistance = 0x0A07;
constexpr quint16 RegLevelA = 0x0A21, RegLevelB = 0x0A23, RegWidthA = 0x0A25, RegWidthB = 0x0A27;
constexpr quint16 RegRising = 0x0A29, RegFalling = 0x0A2B, RegTriggerMode = 0x0A2D;
constexpr quint16 RegBatteryVoltage = 0x0A2E, RegCapacity = 0x0A30;
constexpr quint16 RegCurrentLimit = 0x0A34, RegVoltageLimit = 0x0A36, RegPowerLimit = 0x0A38;
constexpr quint16 RegMeasuredVoltage = 0x0B00, RegMeasuredCurrent = 0x0B02;
constexpr quint16 RegModeCode = 0x0B04, RegReserved = 0x0B05, RegModelCode = 0x0B06;
}

// Command codes of register 0x0A00.
namespace LoadCommand {
constexpr int CC = 1, CV = 2, CW = 3, CR = 4, Dynamic = 25, ShortCircuit = 26, BatteryDischarge = 38;
constexpr int ApplySettings = 41, InputOn = 42, InputOff = 43;
bool IsKnown(int code);
}

// Modbus exception codes.
namespace ModbusException {
constexpr quint8 IllegalFunction = 0x01, IllegalAddress = 0x02, IllegalValue = 0x03;
}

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
