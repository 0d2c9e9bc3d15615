/*
 * Turns the stored port settings into serial-port settings. ApplyPortSettings writes the raised
 * baud rate back into SystemPara, then sets the port's name, baud rate, parity and fixed framing;
 * ApplyLineStates is for after opening.
 */
#include "link/PortSettings.h"

#include "app/DataStru.h"

QString PortNameFromCommPort(const QString& commPort)
{
    // With no "(" section returns the whole text, so a bare name passes unchanged apart from
    // trimming.
    return commPort.section(QLatin1Char('('), 0, 0).trimmed();
}

QString PortDevicePath(const QString& portName)
{
    if (portName.startsWith(QLatin1Char('/')) || portName.startsWith(QLatin1String("./"))
        || portName.startsWith(QLatin1String("../")))
        return portName;
    return QStringLiteral("/dev/") + portName;
}

qint32 EffectiveBaud(qint32 storedBaud)
{
    // For example, 600 gives 1200, and 9600 stays 9600.
    return storedBaud < 1200 ? 1200 : storedBaud;
}

std::optional<QSerialPort::Parity> ParityFor(quint8 commParity)
{
    switch (commParity) {
    case 0: return QSerialPort::NoParity;
    case 1: return QSerialPort::OddParity;
    case 2: return QSerialPort::EvenParity;
    default: return std::nullopt;
    }
}

void ApplyPortSettings(QSerialPort& port)
{
    // The bounded value is stored back, so the settings themselves no longer hold a rate below
    // 1200.
    SystemPara.CommBaud = EffectiveBaud(SystemPara.CommBaud);
    port.setPortName(PortDevicePath(PortNameFromCommPort(SystemPara.CommPort)));
    port.setBaudRate(SystemPara.CommBaud);
    if (const auto parity = ParityFor(SystemPara.CommParity))
        port.setParity(*parity);
    port.setDataBits(QSerialPort::Data8);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}

void ApplyLineStates(QSerialPort& port)
{
    port.setDataTerminalReady(true);
    port.setRequestToSend(false);
}
