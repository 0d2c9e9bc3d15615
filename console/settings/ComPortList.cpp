/*
 * Gathers this machine's serial ports with the bus kind read from sysfs, sorts them in natural
 * order, and turns names into the labels of the port list. SystemSerialPorts feeds both
 * DefaultCommPort and ComPortLabels. PortNameOfText and PortTextAfterEnum go the other way, from a
 * shown or stored text back to a name that can be opened. The single BoardBusKind string marks
 * board ports in every function here, which is what lets those ports stay bare.
 */
#include "console/settings/ComPortList.h"

#include "app/Utils.h"

#include <QCollator>
#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>

namespace {
const QString BoardBusKind = QStringLiteral("ACPI");
}

QStringList ComPortLabels(const QStringList& portNames, const QList<PortBusKind>& busKinds)
{
    QStringList labels;
    labels.reserve(portNames.size());
    for (const QString& name : portNames) {
        // The search matches names exactly and takes the first hit, so a port listed twice uses
        // its earlier bus kind.
        const auto known = std::find_if(busKinds.begin(), busKinds.end(),
                                        [&](const PortBusKind& port) { return port.Name == name; });
        if (known == busKinds.end())
            labels << name + QStringLiteral(" (USB)");
        else if (known->BusKind == BoardBusKind)
            labels << name;
        else
            labels << name + QStringLiteral(" (") + known->BusKind.left(4) + QLatin1Char(')');
    }
    return labels;
}

QString BusKindOfSubsystem(const QString& subsystem)
{
    // The subsystem is compared in lower case. Anything unmatched comes back as the original text
    // in upper case, so "spi" returns "SPI". Only empty input returns empty.
    const QString s = subsystem.toLower();
    if (s.isEmpty())
        return {};
    if (s == QLatin1String("usb") || s == QLatin1String("usb-serial"))
        return QStringLiteral("USB");
    if (s == QLatin1String("pci"))
        return QStringLiteral("PCI");
    if (s == QLatin1String("pnp") || s == QLatin1String("acpi") || s == QLatin1String("platform")
        || s == QLatin1String("amba") || s == QLatin1String("serial-base"))
        return BoardBusKind;
    return subsystem.toUpper();
}

QString SysfsBusKind(const QString& ttyName, const QString& sysRoot)
{
    // canonicalFilePath resolves the symlink. It is empty when the path does not exist, which
    // skips the loop and returns empty.
    QString device = QFileInfo(sysRoot + QStringLiteral("/class/tty/") + ttyName + QStringLiteral("/device"))
                         .canonicalFilePath();
    // Newer kernels put serial-base port and controller devices between the tty and
    // the device that really owns it (pnp, platform, pci); climb past them.
    for (int depth = 0; !device.isEmpty() && depth < 4; ++depth) {
        // The subsystem entry is a symlink into the bus tree, and the last part of its target is
        // the subsystem name, such as "pnp".
        const QString subsystemLink = QFileInfo(device + QStringLiteral("/subsystem")).canonicalFilePath();
        if (subsystemLink.isEmpty())
            return {};
        const QString subsystem = QFileInfo(subsystemLink).fileName();
        if (subsystem != QLatin1String("serial-base"))
            return BusKindOfSubsystem(subsystem);
        // path() is the parent directory, one level up the device tree. After four serial-base
        // levels the search gives up with an empty result.
        device = QFileInfo(device).path();
    }
    return {};
}

QList<PortBusKind> SystemSerialPorts()
{
    QList<PortBusKind> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QString kind = SysfsBusKind(info.portName());
        // A port that sysfs cannot place but that reports a vendor ID is counted as USB.
        if (kind.isEmpty() && info.hasVendorIdentifier())
            kind = QStringLiteral("USB");
        ports.push_back({info.systemLocation(), kind});
    }
    QCollator natural;
    natural.setNumericMode(true);
    // Numeric mode sorts /dev/ttyS2 before /dev/ttyS10, which plain string order would reverse.
    std::sort(ports.begin(), ports.end(),
              [&](const PortBusKind& a, const PortBusKind& b) { return natural.compare(a.Name, b.Name) < 0; });
    return ports;
}

QString DefaultCommPort(const QList<PortBusKind>& ports)
{
    // The whole list is searched for USB before any board port is considered. Within a kind, the
    // sorted order decides.
    for (const QString& kind : {QStringLiteral("USB"), BoardBusKind})
        for (const PortBusKind& port : ports)
            if (port.BusKind == kind)
                return port.Name;
    return {};
}

QString PortNameOfText(const QString& portText)
{
    QString name = portText;
    // name starts as the whole text, and field 0 before "(" replaces it. For example,
    // "/dev/ttyUSB0 (USB)" gives "/dev/ttyUSB0 ", which is trimmed below.
    ExtractDelimitedField(portText, QLatin1Char('('), 0, name);
    return name.trimmed();
}

QString PortTextAfterEnum(const QString& portText, const QStringList& items)
{
    // For example, a stored "/dev/ttyUSB1 (USB)" that is missing from the items becomes
    // "/dev/ttyUSB1".
    return items.contains(portText) ? portText : PortNameOfText(portText);
}
