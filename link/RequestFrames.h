#pragma once
// The Modbus-RTU request frames the program sends to the load, each complete with its
// CRC, and the coil and register addresses of the load they use.

#include "link/codec/LoadCommands.h"

#include <QByteArray>
#include <QtGlobal>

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
