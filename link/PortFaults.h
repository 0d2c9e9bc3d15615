#pragma once
// Which errors of the serial port mean that the device is gone.

#include <QSerialPort>

// True when the port must be closed and looked for again (see the reason at the
// definition).
bool IsPortErrorFatal(QSerialPort::SerialPortError error, bool portOpen);
