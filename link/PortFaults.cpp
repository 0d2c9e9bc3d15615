#include "link/PortFaults.h"

bool IsPortErrorFatal(QSerialPort::SerialPortError error, bool portOpen)
{
    // A closed port has nothing left to lose: its open failure is reported by the
    // connection start-up itself.
    if (!portOpen)
        return false;
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::ResourceError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
        return true;
    default:
        return false;
    }
}
