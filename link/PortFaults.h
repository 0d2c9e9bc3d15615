#pragma once
// Which errors of the serial port mean that the device is gone, and who holds a port that
// could not be opened.

#include <QSerialPort>

// True when the port must be closed and looked for again (see the reason at the
// definition).
bool IsPortErrorFatal(QSerialPort::SerialPortError error, bool portOpen);

// Why a port that exists could not be opened, when another program holds it: "the port
// is in use by NAME (process PID)" when a process of this user has the device open, else
// "the port is busy: another program holds it" when this user may read and write the
// device. Empty otherwise (a real permission problem keeps the port's own words). In the
// language (0 Chinese, 1 English).
QString PortHolderText(const QString& devicePath, quint8 language);
