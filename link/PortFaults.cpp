#include "link/PortFaults.h"

// Fatal when an open port reports that its device vanished or stopped working (USB
// adapter pulled out, pseudo-terminal closed by its owner: reads and writes then fail
// for ever and the port's notifier would fire without end); a closed port's open failure
// is the start-up's business, and parity errors, modem-line operations a pseudo-terminal
// refuses, or time-outs leave the device usable.
bool IsPortErrorFatal(QSerialPort::SerialPortError error, bool portOpen)
{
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
