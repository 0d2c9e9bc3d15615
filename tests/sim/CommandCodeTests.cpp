// What each command code written to register 0x0A00 does, seen through the registers and
// coils the program reads: mode code, measured voltage and current, input coil, capacity.
// The device is the default supply: 24 V behind 0.05 ohm, current-limited at 10 A.

#include "tests/sim/SimTestSupport.h"

namespace {

// Fixture over the simulated serial line. It reads the measured values as floats two registers
// apart starting at 0x0B00.
class CommandCodeTest : public SimLineTest {
protected:
    float measuredVoltage() { return readFloat(0x0B00); }
    float measuredCurrent() { return readFloat(0x0B02); }
    // Only the low byte of the word at 0x0B04 is the mode code; the high byte is masked off.
    int modeCode() { return readWord(0x0B04) & 0xFF; }
    // Writes the six dynamic values and the trigger mode in one frame, as the program does.
    void writeDynamic(float levelA, float levelB, float widthA, float widthB, float rising, float falling, quint16 trigger)
    {
        // Six floats of two words each plus the trigger word make 13 registers, written from
        // 0x0A21 on.
        QList<quint16> words;
        for (float v : {levelA, levelB, widthA, widthB, rising, falling})
            words += FloatWords(v);
        words.append(trigger);
        // An 8-byte reply is the Modbus write-multiple echo (address, function, start, count,
        // CRC); a shorter exception reply fails here.
        ASSERT_EQ(transact(WriteRegisters(1, 0x0A21, words), 8).size(), 8);
    }
};

TEST_F(CommandCodeTest, StaticModeCommandsSwitchModeAndRegulation)
{
    struct Case { const char* what; quint16 reg; float value; int code; int modeCode; float volts, amps; };
    const Case cases[] = {
        {"CC 2 A", 0x0A01, 2.0f, 1, 1, 23.9f, 2.0f},
        {"CV 20 V: supply held at its 10 A limit", 0x0A03, 20.0f, 2, 2, 20.0f, 10.0f},
        {"CW 48 W", 0x0A05, 48.0f, 3, 3, 23.8996f, 2.0084f},
        {"CR 12 ohm", 0x0A07, 12.0f, 4, 4, 23.9004f, 1.99170f},
        {"short circuit: supply limit, no voltage", 0x0A01, 0.0f, 26, 26, 0.0f, 10.0f},
    };
    // The input is switched on first so that every case measures a loaded supply.
    command(42);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFloat(c.reg, c.value);
        command(c.code);
        EXPECT_EQ(modeCode(), c.modeCode);
        EXPECT_NEAR(measuredVoltage(), c.volts, 1e-3);
        EXPECT_NEAR(measuredCurrent(), c.amps, 1e-3);
        // The six coils from 0x0520 to 0x0525 hold the protection flags; OC and Unreg are among
        // them.
        EXPECT_EQ(readCoilBits(0x0520, 6), 0) << "no protection flag expected";
    }
}

TEST_F(CommandCodeTest, CcBlockCarriesCommandAndValueInOneFrame)
{
    // Command 2 (CV) first, so mode code 1 afterwards shows the block itself switched to CC.
    command(2);
    command(42);
    // Command word 1 at 0x0A00 followed by the float 3.0 at 0x0A01–0x0A02 makes three registers. 9
    // frame bytes + 2 × 3 data bytes = 15.
    const QByteArray block = WriteRegisters(1, 0x0A00, QList<quint16>{1} + FloatWords(3.0f));
    ASSERT_EQ(block.size(), 15);
    EXPECT_EQ(transact(block, 8), Frame(block.left(6)));
    EXPECT_EQ(modeCode(), 1);
    EXPECT_NEAR(measuredCurrent(), 3.0f, 1e-6);
    // The two reads after the block are the last two requests, so the block is third from the end.
    EXPECT_EQ(sim->requests().at(sim->requests().size() - 3).commandCode, 1);   // the block
}

TEST_F(CommandCodeTest, InputOnAndOffFollowCommands42And43)
{
    writeFloat(0x0A01, 1.5f);
    command(1);
    EXPECT_EQ(readCoilBits(0x0510, 1), 0);
    EXPECT_EQ(measuredCurrent(), 0.0f);
    EXPECT_NEAR(measuredVoltage(), 24.0f, 1e-6);   // open circuit

    command(42);
    EXPECT_EQ(readCoilBits(0x0510, 1), 1);
    EXPECT_NEAR(measuredCurrent(), 1.5f, 1e-6);

    command(43);
    EXPECT_EQ(readCoilBits(0x0510, 1), 0);
    EXPECT_EQ(measuredCurrent(), 0.0f);
}

TEST_F(CommandCodeTest, ApplySettingsCommandLeavesTheInputOff)
{
    // The program shows the input off after a sense change followed by command 41.
    command(42);
    // Coil 0x0503 is set before command 41. The check at 619 shows it is the only one of the four
    // coils from 0x0500 still set.
    transact(WriteCoil(1, 0x0503, true), 8);
    command(41);
    EXPECT_EQ(readCoilBits(0x0510, 1), 0);
    EXPECT_EQ(readCoilBits(0x0500, 4), 0b1000);
}

TEST_F(CommandCodeTest, ModeChangeReleasesShortCircuit)
{
    writeFloat(0x0A01, 1.0f);
    command(42);
    command(26);
    EXPECT_EQ(modeCode(), 26);
    // Command 1 returns to CC with the 1 A written before the short, so no new value is needed.
    command(1);
    EXPECT_EQ(modeCode(), 1);
    EXPECT_NEAR(measuredCurrent(), 1.0f, 1e-6);
}

TEST_F(CommandCodeTest, ContinuousDynamicModeAlternatesLevelsWithTheirWidths)
{
    writeDynamic(1.0f, 3.0f, 100.0f, 50.0f, 0.0f, 0.0f, 0);
    command(42);
    command(25);
    EXPECT_EQ(modeCode(), 1);
    // Period 150 ms: A for 100 ms, then B for 50 ms.
    struct Step { double advanceS; float amps; };
    // The steps add up to t = 0, 0.099, 0.101, 0.149, 0.151, 0.301 and 0.411 s. Taken modulo 0.15
    // s, these fall in A (below 0.1 s) or in B.
    const Step steps[] = {{0.0, 1.0f}, {0.099, 1.0f}, {0.002, 3.0f}, {0.048, 3.0f}, {0.002, 1.0f}, {0.150, 1.0f}, {0.110, 3.0f}};
    double t = 0;
    for (const Step& s : steps) {
        sim->advance(s.advanceS);
        t += s.advanceS;
        EXPECT_NEAR(measuredCurrent(), s.amps, 1e-4) << "at " << t << " s";
    }
}

TEST_F(CommandCodeTest, DynamicRampsFollowRisingAndFallingTimes)
{
    // With these values the timeline is A for 0–10 ms, the rise over 10–30 ms, B over 30–40 ms and
    // the fall from 40 ms. At 20 ms the current is 1 + 2·10/20 = 2 A; at 50 ms it is 3 − 2·10/40 =
    // 2.5 A.
    writeDynamic(1.0f, 3.0f, 10.0f, 10.0f, 20.0f, 40.0f, 0);
    command(42);
    command(25);
    sim->advance(0.020);   // halfway up the 20 ms rise
    EXPECT_NEAR(measuredCurrent(), 2.0f, 1e-3);
    sim->advance(0.030);   // 10 ms into the 40 ms fall
    EXPECT_NEAR(measuredCurrent(), 2.5f, 1e-3);
}

TEST_F(CommandCodeTest, PulseTriggerRunsOnePulse)
{
    // Trigger mode 1 with a 50 ms B width; writing coil 0x0502 fires the trigger.
    writeDynamic(1.0f, 4.0f, 0.0f, 50.0f, 0.0f, 0.0f, 1);
    command(42);
    command(25);
    sim->advance(1.0);
    EXPECT_NEAR(measuredCurrent(), 1.0f, 1e-6);   // waits at A for a trigger
    transact(WriteCoil(1, 0x0502, true), 8);
    sim->advance(0.010);
    EXPECT_NEAR(measuredCurrent(), 4.0f, 1e-6);
    sim->advance(0.050);
    EXPECT_NEAR(measuredCurrent(), 1.0f, 1e-6);   // one pulse only
    sim->advance(1.0);
    EXPECT_NEAR(measuredCurrent(), 1.0f, 1e-6);
}

TEST_F(CommandCodeTest, ToggleTriggerSwitchesBetweenLevels)
{
    writeDynamic(1.0f, 4.0f, 0.0f, 0.0f, 0.0f, 0.0f, 2);
    command(42);
    command(25);
    // Trigger mode 2 starts at A, so each trigger write flips the level: 4 A, then 1 A, then 4 A.
    const float expected[] = {4.0f, 1.0f, 4.0f};
    for (float amps : expected) {
        transact(WriteCoil(1, 0x0502, true), 8);
        sim->advance(0.5);
        EXPECT_NEAR(measuredCurrent(), amps, 1e-6);
    }
}

TEST_F(CommandCodeTest, DynamicLevelAboveTheLimitTripsEvenWhileAtTheLowLevel)
{
    // Level B (5 A) is above the 3 A limit written to 0x0A34.
    ASSERT_EQ(transact(WriteRegisters(1, 0x0A34, FloatWords(3.0f)), 8).size(), 8);   // current limit 3 A
    writeDynamic(1.0f, 5.0f, 1000.0f, 10.0f, 0.0f, 0.0f, 0);
    command(42);
    command(25);
    EXPECT_EQ(readCoilBits(0x0510, 1), 0);
    EXPECT_EQ(readCoilBits(0x0520, 1), 1) << "OC";
}

// Same commands against the battery device, which replaces the default supply.
class BatteryDischargeTest : public CommandCodeTest {
protected:
    SimConfig makeConfig() const override
    {
        SimConfig c;
        c.device = SimDefaultDevice(SimDeviceKind::Battery);   // 12.6 V, 10 Ah
        return c;
    }
    float capacity() { return readFloat(0x0A30); }
    void clearBatteryRegisters()
    {
        // Writes zero to the two floats from 0x0A2E: the stop voltage (see 743) and the capacity
        // at 0x0A30.
        ASSERT_EQ(transact(WriteRegisters(1, 0x0A2E, FloatWords(0.0f) + FloatWords(0.0f)), 8).size(), 8);
    }
};

TEST_F(BatteryDischargeTest, CapacityCountsAmpereHoursOnlyInBatteryDischarge)
{
    writeFloat(0x0A01, 2.0f);
    command(1);
    command(42);
    sim->advance(600);
    EXPECT_EQ(capacity(), 0.0f) << "plain CC does not count";

    clearBatteryRegisters();
    writeFloat(0x0A01, 2.0f);
    command(38);
    EXPECT_EQ(modeCode(), 1);
    const float startVoltage = measuredVoltage();
    // 2 A for 1800 s gives 2 × 0.5 = 1 Ah.
    sim->advance(1800);   // half an hour at 2 A
    EXPECT_NEAR(capacity(), 1.0f, 1e-3);
    EXPECT_LT(measuredVoltage(), startVoltage);
    EXPECT_NEAR(measuredCurrent(), 2.0f, 1e-6);

    command(43);
    sim->advance(1800);
    EXPECT_NEAR(capacity(), 1.0f, 1e-3) << "no counting with the input off";

    clearBatteryRegisters();
    EXPECT_EQ(capacity(), 0.0f);
}

TEST_F(BatteryDischargeTest, DischargeStopsAtTheBatteryVoltageWhenOneIsSet)
{
    ASSERT_EQ(transact(WriteRegisters(1, 0x0A2E, FloatWords(10.0f) + FloatWords(0.0f)), 8).size(), 8);
    writeFloat(0x0A01, 5.0f);
    command(38);
    command(42);
    // A 10 V stop voltage is set. 5 A drains 10 Ah in 2 h, so the stop comes before the battery is
    // empty, with between 5 and 10.5 Ah counted.
    sim->advance(4 * 3600);   // far longer than the 10 Ah last at 5 A
    EXPECT_EQ(readCoilBits(0x0510, 1), 0);
    EXPECT_GT(capacity(), 5.0f);
    EXPECT_LT(capacity(), 10.5f);
    EXPECT_GE(measuredVoltage(), 10.0f);   // open-circuit voltage just after the stop
}

TEST_F(BatteryDischargeTest, DrainedBatteryCannotHoldTheCurrent)
{
    writeFloat(0x0A01, 5.0f);
    command(38);
    command(42);
    // No stop voltage is set here, and 5 A × 3 h = 15 Ah is more than the 10 Ah the battery holds.
    // The voltage collapses and coil 0x0525 (Unreg) is set.
    sim->advance(3 * 3600);
    EXPECT_LT(measuredVoltage(), 0.5f);
    EXPECT_LT(measuredCurrent(), 5.0f);
    EXPECT_EQ(readCoilBits(0x0525, 1), 1) << "Unreg";
}

}  // namespace
