#pragma once
// Which errors of the serial port mean that the device is gone.

#include <QSerialPort>

// True when `error` on a port means the device has vanished or become unusable (USB
// adapter pulled out, pseudo-terminal closed by its owner), so the port must be closed
// and reopened once the device is back; other errors (a parity error, a modem-line
// operation a pseudo-terminal does not support, a time-out) leave the link as it is.
bool IsPortErrorFatal(QSerialPort::SerialPortError error, bool portOpen);
