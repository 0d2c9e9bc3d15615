// The port list of the settings dialog: labels by bus kind, the bus kind read from
// sysfs, and what becomes of a stored port text once the list is filled.

#include "console/settings/ComPortList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(ComPortLabels, LabelsByBusKind)
{
    const QStringList present{"/dev/ttyS0", "/dev/ttyS4", "/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyAMA0",
                              "/dev/ttyXR0"};
    const QList<PortBusKind> kinds{
        {"/dev/ttyS0", "ACPI"},
        {"/dev/ttyS4", "PCI"},
        {"/dev/ttyACM0", "USB"},
        {"/dev/ttyAMA0", "ACPI"},
        {"/dev/ttyXR0", "SERIO"},
        {"/dev/ttyS0", "PCI"},   // a second entry for a port: the first one counts
    };
    EXPECT_EQ(ComPortLabels(present, kinds),
              (QStringList{"/dev/ttyS0", "/dev/ttyS4 (PCI)", "/dev/ttyUSB0 (USB)", "/dev/ttyACM0 (USB)",
                           "/dev/ttyAMA0", "/dev/ttyXR0 (SERI)"}));
}

TEST(ComPortLabels, PortWithUnknownBusIsTakenForAUsbAdapter)
{
    EXPECT_EQ(ComPortLabels({"/dev/ttyUSB3"}, {}), QStringList{"/dev/ttyUSB3 (USB)"});
    EXPECT_TRUE(ComPortLabels({}, {{"/dev/ttyS0", "ACPI"}}).isEmpty());
}

TEST(BusKindOfSubsystem, MapsLinuxSubsystems)
{
    const std::pair<const char*, const char*> cases[] = {
        {"usb", "USB"},      {"usb-serial", "USB"}, {"pci", "PCI"},  {"pnp", "ACPI"},
        {"platform", "ACPI"}, {"acpi", "ACPI"},     {"amba", "ACPI"}, {"serial-base", "ACPI"},
        {"sdio", "SDIO"},     {"", ""},
    };
    for (const auto& [subsystem, kind] : cases)
        EXPECT_EQ(BusKindOfSubsystem(QString::fromLatin1(subsystem)), QString::fromLatin1(kind)) << subsystem;
}

// A small sysfs tree: class/tty/<name>/device links to a device whose subsystem link
// names its bus, with the serial-base layer of newer kernels in between for ttyS0.
class SysfsTree : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    void MakeDevice(const QString& devicePath, const QString& subsystem)
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(devicePath));
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("bus/") + subsystem));
        ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("bus/") + subsystem),
                                root.filePath(devicePath + QStringLiteral("/subsystem"))));
    }
    void MakeTty(const QString& name, const QString& devicePath)
    {
        ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("class/tty/") + name));
        ASSERT_TRUE(QFile::link(root.filePath(devicePath), root.filePath(QStringLiteral("class/tty/%1/device").arg(name))));
    }

    QTemporaryDir root;
};

TEST_F(SysfsTree, FindsTheBusOwningEachTty)
{
    MakeDevice("devices/pnp0/00:01", "pnp");
    MakeDevice("devices/pnp0/00:01/00:01:0", "serial-base");
    MakeDevice("devices/pnp0/00:01/00:01:0/00:01:0.0", "serial-base");
    MakeTty("ttyS0", "devices/pnp0/00:01/00:01:0/00:01:0.0");
    MakeDevice("devices/pci0000:00/0000:00:1c.0/0000:03:00.0", "pci");
    MakeTty("ttyS4", "devices/pci0000:00/0000:00:1c.0/0000:03:00.0");
    MakeDevice("devices/usb1/1-1/1-1:1.0/ttyUSB0", "usb-serial");
    MakeTty("ttyUSB0", "devices/usb1/1-1/1-1:1.0/ttyUSB0");
    ASSERT_TRUE(QDir(root.path()).mkpath("class/tty/ttyS9"));   // a tty without a device

    EXPECT_EQ(SysfsBusKind("ttyS0", root.path()), "ACPI");
    EXPECT_EQ(SysfsBusKind("ttyS4", root.path()), "PCI");
    EXPECT_EQ(SysfsBusKind("ttyUSB0", root.path()), "USB");
    EXPECT_EQ(SysfsBusKind("ttyS9", root.path()), "");
    EXPECT_EQ(SysfsBusKind("ttyNone", root.path()), "");
}

// Once the list is filled, a stored text that is an item stays; any other text shows
// its bare port name, so a stored adapter that is unplugged reads as its name alone.
TEST(PortTextAfterEnum, KeepsListedTextsAndBaresOthers)
{
    const QStringList items{"/dev/ttyS0", "/dev/ttyUSB0 (USB)"};
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/ttyUSB0 (USB)", "/dev/ttyUSB0 (USB)"},   // present as a USB port
        {"/dev/ttyUSB1 (USB)", "/dev/ttyUSB1"},         // stored, not plugged in
        {"/dev/ttyS0", "/dev/ttyS0"},
        {"/dev/ttyS0 (PCI)", "/dev/ttyS0"},              // label no longer matches
        {"/dev/pts/3", "/dev/pts/3"},                    // a pseudo-terminal typed by hand
        {"  /dev/ttyS1   (USB)", "/dev/ttyS1"},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases)
        EXPECT_EQ(PortTextAfterEnum(QString::fromLatin1(stored), items), QString::fromLatin1(shown)) << stored;
}

} // namespace
