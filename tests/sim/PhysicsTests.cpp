// Regulation against the device under test, the devices themselves, and the load's
// protection, checked on the model directly (no line needed).

#include "sim/LoadModel.h"
#include "sim/Regulation.h"
#include "sim/SourceDevice.h"

#include <gtest/gtest.h>
#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Regulation, OperatingPointsAgainstRealAndIdealSources)
{
    // Values traced below: CC 4 A gives 24 − 4 × 0.05 = 23.8 V; CR 5.95 ohm gives 24 / (5.95 +
    // 0.05) = 4 A; CR 1 ohm would need 22.9 A, so it stops at 10 A and 10 V.
    const SourceCurve supply{24.0, 0.05, 10.0};   // 24 V, 0.05 ohm, 10 A limit
    const SourceCurve ideal{12.0, 0.0, kInf};
    struct Case { const char* what; SourceCurve source; RegulationKind kind; double set, volts, amps; bool unreg; };
    const Case cases[] = {
        {"CC within the source", supply, RegulationKind::ConstantCurrent, 4.0, 23.8, 4.0, false},
        {"CC beyond the source limit collapses it", supply, RegulationKind::ConstantCurrent, 12.0, 0.0, 10.0, true},
        {"CC zero draws nothing", supply, RegulationKind::ConstantCurrent, 0.0, 24.0, 0.0, false},
        {"CV on the resistive part", supply, RegulationKind::ConstantVoltage, 23.8, 23.8, 4.0, false},
        {"CV with the source at its limit", supply, RegulationKind::ConstantVoltage, 5.0, 5.0, 10.0, false},
        {"CV above the source voltage", supply, RegulationKind::ConstantVoltage, 30.0, 24.0, 0.0, true},
        {"CV against an ideal source", ideal, RegulationKind::ConstantVoltage, 11.0, 11.0, kInf, false},
        {"CR", supply, RegulationKind::ConstantResistance, 5.95, 23.8, 4.0, false},
        {"CR small enough to hit the limit", supply, RegulationKind::ConstantResistance, 1.0, 10.0, 10.0, false},
        {"CW on an ideal source", ideal, RegulationKind::ConstantPower, 24.0, 12.0, 2.0, false},
        {"CW on the resistive part", supply, RegulationKind::ConstantPower, 95.2, 23.8, 4.0, false},
        {"CW beyond the source", supply, RegulationKind::ConstantPower, 500.0, 23.5, 10.0, true},
        {"short circuit stops at the load's cap", ideal, RegulationKind::Short, 0.0, 12.0, 30.0, false},
        {"short circuit at the supply limit", supply, RegulationKind::Short, 0.0, 0.0, 10.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 30.0 is the load's own current cap, which stops the short against the ideal source.
        const OperatingPoint p = Regulate(c.source, c.kind, c.set, 30.0);
        EXPECT_NEAR(p.voltage, c.volts, 1e-9);
        // EXPECT_NEAR cannot compare infinities, since inf − inf is NaN, so an infinite current is
        // checked with isinf.
        if (std::isinf(c.amps))
            EXPECT_TRUE(std::isinf(p.current));
        else
            EXPECT_NEAR(p.current, c.amps, 1e-9);
        EXPECT_EQ(p.unregulated, c.unreg);
    }
}

TEST(Regulation, ConstantPowerHitsItsSetValue)
{
    const SourceCurve supply{24.0, 0.05, 10.0};
    // All four values lie below the 235 W the supply gives at its 10 A limit.
    for (double watts : {1.0, 48.0, 200.0, 230.0}) {
        const OperatingPoint p = Regulate(supply, RegulationKind::ConstantPower, watts, 30.0);
        EXPECT_NEAR(p.voltage * p.current, watts, 1e-9) << watts << " W";
    }
}

TEST(SourceDevices, BatteryVoltageFallsWithChargeDrawn)
{
    SourceDevice battery(SimDefaultDevice(SimDeviceKind::Battery));   // 12.6 V, 10 Ah
    EXPECT_NEAR(battery.openCircuitVoltage(), 12.6, 0.01);
    double previous = battery.openCircuitVoltage();
    for (int hour = 1; hour <= 11; ++hour) {
        // 1 A for 3600 s draws 1 Ah, so after 11 passes 11 Ah are out, 10 % beyond the 10 Ah
        // capacity.
        battery.draw(1.0, 3600.0);
        const double v = battery.openCircuitVoltage();
        EXPECT_LT(v, previous) << "after " << hour << " Ah";
        previous = v;
    }
    EXPECT_NEAR(battery.chargeDrawnAh(), 11.0, 1e-9);
    EXPECT_EQ(battery.openCircuitVoltage(), 0.0) << "10 % beyond its capacity the battery is flat";
    EXPECT_NEAR(BatteryOpenCircuitVoltage(10.0, 0.0), 7.0, 1e-9);
}

TEST(SourceDevices, CapacitorLosesVoltageAsChargeLeaves)
{
    SimDeviceConfig config = SimDefaultDevice(SimDeviceKind::Capacitor);
    config.capacitanceF = 2.0;
    config.startVoltage = 40.0;
    SourceDevice capacitor(config);
    // 10 C out of 2 F lowers the voltage by 10 / 2 = 5 V.
    capacitor.draw(1.0, 10.0);   // 10 C out of 2 F
    EXPECT_NEAR(capacitor.openCircuitVoltage(), 35.0, 1e-9);
    // 10000 C far exceeds the 70 C left, and the voltage stops at 0 rather than going negative.
    capacitor.draw(100.0, 100.0);
    EXPECT_EQ(capacitor.openCircuitVoltage(), 0.0);
}

TEST(SourceDevices, SupplyHoldsItsVoltage)
{
    SourceDevice supply;
    // Even 5 Ah drawn leaves the default supply at 24 V.
    supply.draw(5.0, 3600.0);
    EXPECT_EQ(supply.openCircuitVoltage(), 24.0);
    EXPECT_EQ(supply.currentLimit(), 10.0);
}

// Protection on the model: a crossed limit latches its flag and switches the input off;
// input on (42) re-arms, and a fault still present trips again.
class ProtectionTest : public ::testing::Test {
protected:
    LoadModel model;
    // Read-modify-write of the whole state, so only the three limits change.
    void limits(float amps, float volts, float watts)
    {
        SimLoadState s = model.state();
        s.currentLimit = amps;
        s.voltageLimit = volts;
        s.powerLimit = watts;
        model.applyState(s);
    }
    void set(int modeCommand, quint16 reg, float value)
    {
        // The float goes into two registers, high word first.
        const quint32 bits = std::bit_cast<quint32>(value);
        // A return of 0 means the register write or command was accepted.
        ASSERT_EQ(model.writeRegisters(reg, {quint16(bits >> 16), quint16(bits & 0xFFFF)}), 0);
        ASSERT_EQ(model.executeCommand(modeCommand), 0);
    }
};

TEST_F(ProtectionTest, CrossedLimitsTripAndSwitchTheInputOff)
{
    struct Case { const char* what; float amps, volts, watts; int command; quint16 reg; float value; SimProtection flags; };
    const Case cases[] = {
        {"over-current", 3, 100, 300, 1, 0x0A01, 5.0f, {.oc = true}},
        {"over-power", 30, 100, 100, 1, 0x0A01, 8.0f, {.op = true}},
        {"over-current in CV pulling the supply down", 5, 100, 300, 2, 0x0A03, 10.0f, {.oc = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Flags latch, so each case starts from a fresh model.
        model = LoadModel();
        limits(c.amps, c.volts, c.watts);
        set(c.command, c.reg, c.value);
        ASSERT_EQ(model.executeCommand(42), 0);
        const SimLoadState s = model.state();
        EXPECT_FALSE(s.inputOn);
        EXPECT_EQ(s.protection, c.flags);
        EXPECT_EQ(s.current, 0.0);
    }
}

TEST_F(ProtectionTest, OverVoltageIsReportedEvenWithTheInputOff)
{
    // With the voltage limit at 20 V, OV shows at once, before any input-on command.
    limits(30, 20, 300);   // the supply gives 24 V
    const SimLoadState s = model.state();
    EXPECT_TRUE(s.protection.ov);
    EXPECT_FALSE(s.inputOn);
    model.executeCommand(42);
    EXPECT_FALSE(model.state().inputOn) << "the fault is still there";
}

TEST_F(ProtectionTest, InputOnRearmsOnceTheCauseIsGone)
{
    limits(3, 100, 300);
    set(1, 0x0A01, 5.0f);
    model.executeCommand(42);
    ASSERT_TRUE(model.state().protection.oc);
    set(1, 0x0A01, 2.0f);
    EXPECT_TRUE(model.state().protection.oc) << "latched until input on";
    model.executeCommand(42);
    EXPECT_TRUE(model.state().inputOn);
    EXPECT_EQ(model.state().protection, SimProtection());
}

TEST_F(ProtectionTest, ShortCircuitIsHeldAtTheCurrentLimitWithoutTripping)
{
    SimConfig config;
    // 24 V / 0.05 ohm = 480 A.
    config.device.supplyCurrentLimit = 0;   // 24 V behind 0.05 ohm could give 480 A
    config.ratedPower = 1000;
    model = LoadModel(config);
    limits(20, 100, 1000);
    // Command 26 selects the short circuit.
    model.executeCommand(26);
    model.executeCommand(42);
    const SimLoadState s = model.state();
    EXPECT_TRUE(s.inputOn);
    EXPECT_NEAR(s.current, 20.0, 1e-9);
    // 24 − 20 × 0.05 = 23 V at the 20 A limit.
    EXPECT_NEAR(s.voltage, 23.0, 1e-9);
    EXPECT_EQ(s.protection, SimProtection());
}

TEST_F(ProtectionTest, ForcedFlags)
{
    set(1, 0x0A01, 1.0f);
    model.executeCommand(42);
    // In the six protection coils from 0x0520, OT and RV sit at offsets 3 and 4, as the bits below
    // show.
    model.forceProtection({.ot = true, .rv = true});
    EXPECT_TRUE(model.state().inputOn) << "OT and RV are only reported";
    QList<bool> bits;
    ASSERT_EQ(model.readCoils(0x0520, 6, bits), 0);
    EXPECT_EQ(bits, (QList<bool>{false, false, false, true, true, false}));

    model.forceProtection({.ov = true});
    EXPECT_FALSE(model.state().inputOn);
    model.executeCommand(42);
    EXPECT_FALSE(model.state().inputOn) << "a forced OV keeps the input off";
    // Clearing the forced flags lets input-on (42) work again.
    model.forceProtection({});
    model.executeCommand(42);
    EXPECT_TRUE(model.state().inputOn);
}

TEST_F(ProtectionTest, UnregWhenTheSetValueCannotBeReached)
{
    set(1, 0x0A01, 12.0f);   // the supply gives at most 10 A
    model.executeCommand(42);
    EXPECT_TRUE(model.state().protection.unreg);
    set(1, 0x0A01, 2.0f);
    // Unlike OC, UNREG clears as soon as the set value can be reached again, without a new
    // input-on.
    EXPECT_FALSE(model.state().protection.unreg);
    set(1, 0x0A01, 12.0f);
    // 43 switches the input off.
    model.executeCommand(43);
    EXPECT_FALSE(model.state().protection.unreg) << "nothing to regulate with the input off";
}

TEST_F(ProtectionTest, CapacitorDischargesAtConstantCurrent)
{
    SimConfig config;
    config.device = SimDefaultDevice(SimDeviceKind::Capacitor);   // 1 F at 50 V, 0.01 ohm
    model = LoadModel(config);
    limits(30, 100, 300);
    set(38, 0x0A01, 2.0f);
    model.executeCommand(42);
    // 2 A for 10 s takes 20 C from 1 F: 50 − 20 = 30 V, and 20 As / 3600 = 0.00556 Ah.
    model.advance(10.0);
    const SimLoadState s = model.state();
    EXPECT_NEAR(s.sourceVoltage, 30.0, 1e-6);
    EXPECT_NEAR(s.voltage, 30.0 - 2.0 * 0.01, 1e-6);
    EXPECT_NEAR(s.capacityAh, 20.0 / 3600.0, 1e-9);
    // Another 100 s would need 200 C, but only 30 C remain, so the capacitor ends near 0 V.
    model.advance(100.0);
    EXPECT_LT(model.state().sourceVoltage, 0.01);
}

}  // namespace
