// Confirming the settings dialog against the simulated load: the link reconnects, and
// only when a limit was changed are the three limits written to the load, followed by
// command 41, before they are read back.

#include "SettingsTestSupport.h"

#include "console/settings/SysConfig_Unit.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QTest>

namespace {

// Start of the limit block. Three limits of two registers each make the six-register write that
// floatAt(0), floatAt(2) and floatAt(4) read.
constexpr quint16 LimitRegisters = 0x0A34;

// In Modbus, function 0x10 writes multiple registers, 0x03 reads holding registers, and 0x05 with
// 0xFF00 switches a single coil on.
bool IsLimitWrite(const SimRequest& r) { return r.function == 0x10 && r.start == LimitRegisters && r.count == 6; }
bool IsLimitRead(const SimRequest& r) { return r.function == 0x03 && r.start == LimitRegisters; }
bool IsRemoteOn(const SimRequest& r) { return r.function == 0x05 && r.start == 0x0500 && !r.values.isEmpty() && r.values[0] == 0xFF00; }

// Each case gives the spin box to change, the value entered, and whether that change must cause
// the limits to be written on reconnecting.
struct ReconnectCase {
    const char* Name;
    const char* Field;
    double Entered;
    bool LimitsWritten;
};
// Lets gtest print only the case's name in failure output.
void PrintTo(const ReconnectCase& c, std::ostream* os) { *os << c.Name; }

class SysConfigLinkTest : public SettingsTest, public ::testing::WithParamInterface<ReconnectCase> {};

TEST_P(SysConfigLinkTest, ReconnectionWritesChangedLimits)
{
    const ReconnectCase& c = GetParam();
    LoadSimulator sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();
    SystemPara.CommPort = sim.portPath();
    LoadLink link;
    Host.Link = &link;
    link.InitCommPara();
    ASSERT_TRUE(DelayMsUntil([] { return CommOK && PollEnabled; }, 5000)) << "the link did not come up";
    // The simulated load reports 30 as its current limit when the link connects.
    ASSERT_DOUBLE_EQ(SystemPara.CC.MAX, 30) << "limits are read from the load on connecting";
    const SimLoadState loadBefore = sim.state();
    // Clearing the log leaves only the requests that follow the dialog's OK.
    sim.clearLog();

    TSysConfigForm form(Host);
    form.PortLister = [] { return QList<PortBusKind>{}; };
    form.show();
    ASSERT_TRUE(DelayMsUntil([&] { return !form.TimerEnumComPorts.isActive(); }, 2000));
    form.findChild<QDoubleSpinBox*>(QString::fromLatin1(c.Field))->setValue(c.Entered);
    // Changed in every case, to check that settings not sent to the load are still stored.
    form.findChild<QDoubleSpinBox*>(QStringLiteral("iAnalogCV_DirectKey"))->setValue(0.1);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ButtonOk")), Qt::LeftButton);
    ASSERT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(WriteLimitsOnConnect, c.LimitsWritten);

    // The reconnection: remote on, (the limits and command 41,) then the limits read back.
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        return std::any_of(log.begin(), log.end(), IsLimitRead);
    }, 5000)) << "no reconnection";
    ASSERT_TRUE(DelayMsUntil([] { return PollEnabled; }, 5000));
    const QList<SimRequest> log = sim.requests();
    // Each search finds the first matching request, so comparing the iterators orders those
    // requests within the log.
    const auto remoteOn = std::find_if(log.begin(), log.end(), IsRemoteOn);
    const auto limitWrite = std::find_if(log.begin(), log.end(), IsLimitWrite);
    const auto limitRead = std::find_if(log.begin(), log.end(), IsLimitRead);
    ASSERT_NE(remoteOn, log.end());

    if (c.LimitsWritten) {
        ASSERT_NE(limitWrite, log.end()) << "the changed limits were not sent";
        EXPECT_LT(remoteOn, limitWrite);
        EXPECT_LT(limitWrite, limitRead);
        EXPECT_FLOAT_EQ(limitWrite->floatAt(0), float(c.Entered));   // current first
        EXPECT_FLOAT_EQ(limitWrite->floatAt(2), loadBefore.voltageLimit);
        EXPECT_FLOAT_EQ(limitWrite->floatAt(4), loadBefore.powerLimit);
        // Command 41 must be the very next request after the limit write.
        const auto command = std::next(limitWrite);
        ASSERT_NE(command, log.end());
        EXPECT_EQ(command->commandCode, 41);
        EXPECT_FLOAT_EQ(sim.state().currentLimit, float(c.Entered));
    } else {
        EXPECT_EQ(limitWrite, log.end()) << "unchanged limits must not be written";
        EXPECT_FLOAT_EQ(sim.state().currentLimit, loadBefore.currentLimit);
    }
    // The flag is cleared once the reconnection has run, whether or not the limits were written.
    EXPECT_FALSE(WriteLimitsOnConnect);
    EXPECT_DOUBLE_EQ(SystemPara.CC.MAX, double(sim.state().currentLimit)) << "limits are read back after the write";
    EXPECT_DOUBLE_EQ(SystemPara.CV.DirectKey, 0.1);
    EXPECT_EQ(StoredText("CV_DirectKey"), "0.1");
}

// Only the current limit's change causes a write. Changing the resistance limit or a step leaves
// the load's limits untouched.
INSTANTIATE_TEST_SUITE_P(Cases, SysConfigLinkTest, ::testing::Values(
    ReconnectCase{"CurrentLimit30To29_5", "iAnalogCC_MAX", 29.5, true},
    ReconnectCase{"ResistanceLimitChanged", "iAnalogCR_MAX", 250, false},
    ReconnectCase{"OnlyAStepChanged", "iAnalogCW_PageUpDown", 2, false}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
