// The link's small decisions that need no port: port names, baud and parity, which port
// errors mean the device is gone, what the polling reads, the model table, status texts.
#include "app/DataStru.h"
#include "link/LinkTexts.h"
#include "link/ModelTable.h"
#include "link/PollPlan.h"
#include "link/PortFaults.h"
#include "link/PortSettings.h"

#include <gtest/gtest.h>

namespace {

// The name is the trimmed text before the first " (", so "/tmp/sim (USB) (x)" gives "/tmp/sim".
// PortDevicePath adds "/dev/" unless the name already starts with "/" or "./", so "serial/by-id/…"
// becomes "/dev/serial/by-id/…".
TEST(PortSettings, PortNameIsTheTextBeforeTheBracketWithDevCompletion)
{
    struct Case { const char* commPort; const char* name; const char* path; };
    const Case cases[] = {
        {"ttyUSB0 (USB)", "ttyUSB0", "/dev/ttyUSB0"},
        {"  ttyS0  ", "ttyS0", "/dev/ttyS0"},
        {"/dev/ttyACM1 (FTDI)", "/dev/ttyACM1", "/dev/ttyACM1"},
        // Stable names are long: nothing may cut them.
        {"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
         "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"},
        {"serial/by-id/usb-x-if00-port0 (USB)", "serial/by-id/usb-x-if00-port0", "/dev/serial/by-id/usb-x-if00-port0"},
        {"./ttyLoad", "./ttyLoad", "./ttyLoad"},
        {"/tmp/sim (USB) (x)", "/tmp/sim", "/tmp/sim"},
    };
    for (const Case& c : cases) {
        const QString name = PortNameFromCommPort(QString::fromUtf8(c.commPort));
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.commPort;
        EXPECT_EQ(PortDevicePath(name), QString::fromUtf8(c.path)) << c.commPort;
    }
}

// Stored rates below 1200, zero and negatives included, are raised to 1200. Rates of 1200 or more
// pass unchanged.
TEST(PortSettings, BaudHasAFloorOf1200)
{
    const std::pair<int, int> cases[] = {{300, 1200}, {0, 1200}, {-5, 1200}, {1199, 1200}, {1200, 1200},
                                         {9600, 9600}, {115200, 115200}};
    for (const auto& [stored, used] : cases)
        EXPECT_EQ(EffectiveBaud(stored), used) << stored;
}

// Parity codes 0, 1 and 2 map to none, odd and even. Any other code gives an empty optional.
TEST(PortSettings, ParityCodesAndUnknownCodesKeepThePrevious)
{
    EXPECT_EQ(ParityFor(0), QSerialPort::NoParity);
    EXPECT_EQ(ParityFor(1), QSerialPort::OddParity);
    EXPECT_EQ(ParityFor(2), QSerialPort::EvenParity);
    EXPECT_FALSE(ParityFor(3).has_value());

    // ApplyPortSettings stores the raised baud back into SystemPara and always sets 8 data bits,
    // one stop bit and no flow control.
    ResetSharedState();
    QSerialPort port;
    SystemPara.CommPort = QStringLiteral("ttyS7 (ACPI)");
    SystemPara.CommBaud = 300;
    SystemPara.CommParity = 2;
    ApplyPortSettings(port);
    EXPECT_EQ(SystemPara.CommBaud, 1200) << "the raised rate is stored back";
    EXPECT_EQ(port.baudRate(), 1200);
    EXPECT_EQ(port.parity(), QSerialPort::EvenParity);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);
    EXPECT_EQ(port.flowControl(), QSerialPort::NoFlowControl);
    // With the unknown parity code 9, the port keeps the parity it already had, even parity from
    // the previous call.
    SystemPara.CommParity = 9;
    ApplyPortSettings(port);
    EXPECT_EQ(port.parity(), QSerialPort::EvenParity);
    ResetSharedState();
}

// An error is fatal only when the port is open and the error is resource, device-not-found,
// permission, read or write. The same errors on a closed port are not fatal.
TEST(PortFaults, OnlyErrorsOfAVanishedDeviceOnAnOpenPortAreFatal)
{
    struct Case { QSerialPort::SerialPortError error; bool open; bool fatal; };
    const Case cases[] = {
        {QSerialPort::ResourceError, true, true},
        {QSerialPort::DeviceNotFoundError, true, true},
        {QSerialPort::PermissionError, true, true},
        {QSerialPort::ReadError, true, true},
        {QSerialPort::WriteError, true, true},
        {QSerialPort::ResourceError, false, false},
        {QSerialPort::DeviceNotFoundError, false, false},
        {QSerialPort::NoError, true, false},
        {QSerialPort::OpenError, true, false},
        {QSerialPort::UnsupportedOperationError, true, false},
        {QSerialPort::TimeoutError, true, false},
        {QSerialPort::NotOpenError, true, false},
        {QSerialPort::UnknownError, true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPortErrorFatal(c.error, c.open), c.fatal) << int(c.error) << " open " << c.open;
}

TEST(PollPlan, TwentyPollPatternsOfEachRunningFeature)
{
    // The lambda spells out the read chosen for poll counters 1 to 20: U for readings, P for
    // protection, C for capacity.
    auto pattern = [](bool battery, bool autoTest) {
        std::string out;
        for (int counter = 1; counter <= 20; ++counter) {
            switch (ChoosePollRead(counter, battery, autoTest)) {
            case PollRead::Readings: out += 'U'; break;
            case PollRead::Protection: out += 'P'; break;
            case PollRead::Capacity: out += 'C'; break;
            }
        }
        return out;
    };
    // With no feature running, only counter 5 of the first twenty reads protection. Counter 25
    // does too, while 10, 15 and 20 do not.
    EXPECT_EQ(pattern(false, false), "UUUUPUUUUUUUUUUUUUUU");
    // While the automatic test runs, every poll reads the readings and protection is never read.
    EXPECT_EQ(pattern(false, true), "UUUUUUUUUUUUUUUUUUUU");
    // While the battery test runs, odd counters read capacity and even counters read the readings.
    EXPECT_EQ(pattern(true, false), "CUCUCUCUCUCUCUCUCUCU");
    EXPECT_EQ(ChoosePollRead(25, false, false), PollRead::Protection);
}

// SetCVCCCWLimit sets the model name and the three ratings from a model code. Each unlisted code
// in the table clears the name and gives 150 V, 30 A and 200 W.
TEST(ModelTable, DesignationsRatingsAndUnlistedCodes)
{
    struct Case { int code; const char* name; double v, i, p; };
    const Case cases[] = {
        {0, "KX-12", 150, 30, 200},     {24, "KX-37", 500, 30, 300},   {47, "KX-60", 500, 240, 12000},
        {48, "KX-62", 400, 12, 2800},   {53, "KX-67", 6, 800, 3000},   {55, "KX-69", 30, 600, 2500},
        {100, "KX-70", 150, 30, 200},   {102, "KX-72", 500, 15, 300},  {110, "KX-73", 500, 15, 200},
        {111, "KX-74", 500, 30, 400},   {56, "", 150, 30, 200},        {99, "", 150, 30, 200},
        {103, "", 150, 30, 200},        {109, "", 150, 30, 200},       {112, "", 150, 30, 200},
        {200, "", 150, 30, 200},        {255, "", 150, 30, 200},
    };
    for (const Case& c : cases) {
        // The state is reset for every code so ratings cannot carry over between cases. Setting
        // the name to "old" shows that an unlisted code really clears it.
        ResetSharedState();
        LoadStatus.ModelName = QStringLiteral("old");
        SetCVCCCWLimit(c.code);
        EXPECT_EQ(LoadStatus.ModelName, QString::fromLatin1(c.name)) << c.code;
        EXPECT_EQ(SystemPara.RatedVoltage, c.v) << c.code;
        EXPECT_EQ(SystemPara.RatedCurrent, c.i) << c.code;
        EXPECT_EQ(SystemPara.RatedPower, c.p) << c.code;
    }
    ResetSharedState();
}

// Language 0 gives the Chinese texts and 1 the English ones. A model index of -1 gives the label
// alone and ignores the name. A system that is not normal gives an empty text.
TEST(LinkTexts, BothLanguages)
{
    EXPECT_EQ(CommStatusText(true, 0), QStringLiteral("通信正常"));
    EXPECT_EQ(CommStatusText(true, 1), QStringLiteral("Comm Successful"));
    EXPECT_EQ(CommStatusText(false, 0), QStringLiteral("通信等待..."));
    EXPECT_EQ(CommStatusText(false, 1), QStringLiteral("Comm Waiting..."));
    EXPECT_EQ(ModelStatusText(-1, QStringLiteral("KX-37"), 0), QStringLiteral("负载类型: "));
    EXPECT_EQ(ModelStatusText(-1, QString(), 1), QStringLiteral("Model: "));
    EXPECT_EQ(ModelStatusText(24, QStringLiteral("KX-37"), 0), QStringLiteral("负载类型: KX-37可编程直流电子负载"));
    EXPECT_EQ(ModelStatusText(24, QStringLiteral("KX-37"), 1), QStringLiteral("Model: KX-37 DC Electronic Load"));
    EXPECT_EQ(SystemStatusText(true, 0), QStringLiteral("系统正常"));
    EXPECT_EQ(SystemStatusText(true, 1), QStringLiteral("Working Normally"));
    EXPECT_TRUE(SystemStatusText(false, 1).isEmpty());
    EXPECT_EQ(CommFailedText(0), QStringLiteral("通讯失败，请排除故障后再试！"));
    EXPECT_EQ(CommFailedText(1), QStringLiteral("Communction failed,please retry it after debugging."));
}

} // namespace
