#pragma once
// The list of serial ports offered by the settings dialog and how each is labelled.
//
// A port is labelled by the bus it sits on: "/dev/ttyUSB0 (USB)" for a USB adapter,
// "/dev/ttyS4 (PCI)" for a plug-in card, and the bare name for a port of the board
// itself. The port name used for opening is always the text before "(".

#include <QList>
#include <QString>
#include <QStringList>

// A port whose bus is known. BusKind is upper case: "USB", "PCI", "ACPI" for a port of
// the board itself, or the subsystem's own name for anything else.
struct PortBusKind {
    QString Name;
    QString BusKind;
};

// Labels for the ports present, in their order. A port found among `busKinds` (first
// match) is labelled name + " (" + first four letters of its bus kind + ")", except
// that a board port ("ACPI") stays bare; a port whose bus is not known is taken for a
// USB adapter, "(USB)", since those are the ports that appear and vanish.
QStringList ComPortLabels(const QStringList& portNames, const QList<PortBusKind>& busKinds);

// Bus kind for a Linux device subsystem: usb and usb-serial → "USB", pci → "PCI",
// pnp, acpi, platform, amba, serial-base → "ACPI" (board port); empty when unknown.
QString BusKindOfSubsystem(const QString& subsystem);

// Bus kind of the tty `ttyName` (e.g. "ttyS0") read from sysfs below `sysRoot`: follows
// class/tty/<name>/device and climbs past the kernel's serial-base layer to the device
// that owns the port. Empty when the tty has no device there.
QString SysfsBusKind(const QString& ttyName, const QString& sysRoot = QStringLiteral("/sys"));

// The serial ports of this machine (device paths such as /dev/ttyUSB0) with the bus
// kind of each where it can be told, in natural name order.
QList<PortBusKind> SystemSerialPorts();

// The port a first start uses: the first USB serial adapter present, else the first
// port of the board itself, else none (empty).
QString DefaultCommPort(const QList<PortBusKind>& ports);

// The port name inside a port text: the part before the first "(", blanks trimmed.
QString PortNameOfText(const QString& portText);

// The port text to show once the list is filled: the text itself when it is one of
// the items, otherwise its bare port name (a stored adapter that is not plugged in).
QString PortTextAfterEnum(const QString& portText, const QStringList& items);
