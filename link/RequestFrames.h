#pragma once
// The Modbus-RTU request frames the program sends to the load, each complete with its
// CRC, and the coil and register addresses of the load they use.

#include <QByteArray>
#include <QtGlobal>

// Kind of the request whose reply is outstanding (held in AwaitingReply).
namespace RequestKind {
constexpr quint8 None = 0;
constexpr quint8 ModeAndModel = 1;
constexpr quint8 Readings = 2;
constexpr quint8 Limits = 3;
constexpr quint8 Presets = 4;
constexpr quint8 SwitchStates = 5;
constexpr quint8 Protection = 6;
constexpr quint8 InputState = 7;
constexpr quint8 Capacity = 8;
constexpr quint8 Write = 255;   // the reply only acknowledges
} // namespace RequestKind

namespace LoadMap {
constexpr quint16 CoilRemote = 0x0500;
constexpr quint16 CoilLocalLock = 0x0501;   // RWLock is its inverse
constexpr quint16 CoilTrigger = 0x0502;
constexpr quint16 CoilSense = 0x0503;
constexpr quint16 CoilInputOn = 0x0510;
constexpr quint16 CoilProtection = 0x0520;  // OC, OV, OP, OT, RV, Unreg
constexpr quint16 RegCommand = 0x0A00;
constexpr quint16 RegSetCC = 0x0A01;
constexpr quint16 RegSetCV = 0x0A03;
constexpr quint16 RegSetCW = 0x0A05;
constexpr quint16 RegSetCR = 0x0A07;
constexpr quint16 RegDynamic = 0x0A21;      // six floats, then the trigger mode at 0x0A2D
constexpr quint16 RegBatteryVoltage = 0x0A2E;
constexpr quint16 RegCapacity = 0x0A30;
constexpr quint16 RegLimits = 0x0A34;       // current, voltage, power limits
constexpr quint16 RegReadings = 0x0B00;     // voltage, current
constexpr quint16 RegModeAndModel = 0x0B04; // mode, unused, model
} // namespace LoadMap

// Command codes written to the command register.
namespace LoadCommand {
constexpr quint8 ActivateCC = 1;
constexpr quint8 ActivateCV = 2;
constexpr quint8 ActivateCW = 3;
constexpr quint8 ActivateCR = 4;
constexpr quint8 StartDynamic = 25;
constexpr quint8 ShortCircuitOn = 26;
constexpr quint8 StartBatteryDischarge = 38;
constexpr quint8 ApplySettings = 41;        // after a sense change and after the limits
constexpr quint8 InputOn = 42;
constexpr quint8 InputOff = 43;
} // namespace LoadCommand

// Function 0x01: read `count` coils from `start`.
QByteArray ReadCoilsFrame(quint8 address, quint16 start, quint8 count);
// Function 0x03: read `count` holding registers from `start`.
QByteArray ReadRegistersFrame(quint8 address, quint16 start, quint8 count);
// Function 0x05: one coil on (FF 00) or off (00 00).
QByteArray WriteCoilFrame(quint8 address, quint16 coil, bool on);
// Function 0x10: `data` (2 bytes per register, high byte first) from `start`.
QByteArray WriteRegistersFrame(quint8 address, quint16 start, const QByteArray& data);

// The command register set to `code`.
QByteArray CommandFrame(quint8 address, quint8 code);
// One float into the register pair at `reg`.
QByteArray FloatRegisterFrame(quint8 address, quint16 reg, double value);
// Command 1 and the CC set value in one frame (registers 0x0A00 to 0x0A02).
QByteArray CCBlockFrame(quint8 address, double current);
// The three limits; the load keeps them in the order current, voltage, power.
QByteArray LimitsFrame(quint8 address, double voltageMax, double currentMax, double powerMax);
QByteArray BatteryVoltageCapacityFrame(quint8 address, double voltage, double capacity);
// The dynamic-mode block: levels A and B, widths A and B, rising, falling, then the
// trigger mode (1 or 2; any other value goes out as 0).
QByteArray DynamicModeFrame(quint8 address, int triggerMode, double levelA, double widthA, double rising,
                            double levelB, double widthB, double falling);
