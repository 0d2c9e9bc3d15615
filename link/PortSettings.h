#pragma once
// How the stored port settings become the settings of the serial port: the device path
// taken from the port text of the settings dialog, the baud rate with its lower bound,
// the parity, and the fixed framing of the load (8 data bits, 1 stop bit, no flow
// control).

#include <QSerialPort>
#include <QString>
#include <optional>

// The port name of a port text: the part before the first "(", blanks trimmed.
// "ttyUSB0 (USB)" gives "ttyUSB0". The text is never shortened otherwise: long
// /dev/serial/by-id/... paths stay whole.
QString PortNameFromCommPort(const QString& commPort);
// The device path to open: absolute and ./ ../ paths as they are, a bare name such as
// ttyUSB0 (or serial/by-id/...) below /dev/.
QString PortDevicePath(const QString& portName);
// The load does not talk slower than 1200 baud.
qint32 EffectiveBaud(qint32 storedBaud);
// 0 none, 1 odd, 2 even; any other value keeps the port's previous parity.
std::optional<QSerialPort::Parity> ParityFor(quint8 commParity);

// Raises SystemPara.CommBaud to 1200 if lower, then puts the SystemPara port settings on
// the (closed) port.
void ApplyPortSettings(QSerialPort& port);
// Line states after opening: DTR on, RTS off. Pseudo-terminals refuse modem lines;
// that is not an error of the link.
void ApplyLineStates(QSerialPort& port);
