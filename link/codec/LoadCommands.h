#pragma once
// The load's command list and register map, as both sides of the line use them: the
// program's request builders and reply decoder, and the simulated load. Defined once.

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

// Coils and registers of the load (floats take two registers, high word first).
namespace LoadMap {
constexpr quint16 CoilRemote = 0x0500;
constexpr quint16 CoilLocalLock = 0x0501;   // RWLock is its inverse
constexpr quint16 CoilTrigger = 0x0502;
constexpr quint16 CoilSense = 0x0503;
constexpr quint16 CoilInputOn = 0x0510;
constexpr quint16 CoilProtection = 0x0520;  // OC, OV, OP, OT, RV, Unreg
constexpr quint16 CoilProtectionLast = 0x0525;
constexpr quint16 RegCommand = 0x0A00;
constexpr quint16 RegSetCC = 0x0A01;
constexpr quint16 RegSetCV = 0x0A03;
constexpr quint16 RegSetCW = 0x0A05;
constexpr quint16 RegSetCR = 0x0A07;
constexpr quint16 RegDynamic = 0x0A21;      // six floats, then the trigger mode at 0x0A2D
constexpr quint16 RegDynamicLevelA = 0x0A21, RegDynamicLevelB = 0x0A23;
constexpr quint16 RegDynamicWidthA = 0x0A25, RegDynamicWidthB = 0x0A27;
constexpr quint16 RegDynamicRising = 0x0A29, RegDynamicFalling = 0x0A2B;
constexpr quint16 RegDynamicTriggerMode = 0x0A2D;
constexpr quint16 RegBatteryVoltage = 0x0A2E;
constexpr quint16 RegCapacity = 0x0A30;
constexpr quint16 RegLimits = 0x0A34;       // current, voltage, power limits
constexpr quint16 RegCurrentLimit = 0x0A34, RegVoltageLimit = 0x0A36, RegPowerLimit = 0x0A38;
constexpr quint16 RegReadings = 0x0B00;     // voltage, current
constexpr quint16 RegMeasuredVoltage = 0x0B00, RegMeasuredCurrent = 0x0B02;
constexpr quint16 RegModeAndModel = 0x0B04; // mode, unused, model
constexpr quint16 RegReserved = 0x0B05, RegModelCode = 0x0B06;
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
// True for the codes above: the load refuses any other.
bool IsKnown(int code);
} // namespace LoadCommand

// Exception codes of a Modbus exception reply.
namespace ModbusException {
constexpr quint8 IllegalFunction = 0x01, IllegalAddress = 0x02, IllegalValue = 0x03;
} // namespace ModbusException

// The program's operating modes (1 CV, 2 CC, 3 CR, 4 CW): the register of each mode's
// set value and the command that switches the load into the mode. Any other mode is CC.
quint16 SetValueRegister(int mode);
quint8 ModeCommand(int mode);
// The mode whose set value lives at `reg` (0x0A01 CC, 0x0A03 CV, 0x0A05 CW, 0x0A07 CR);
// 0 for any other register.
int ModeOfSetValueRegister(quint16 reg);
