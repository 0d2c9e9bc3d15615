// The in-process API the program's tests use: state set through it shows on the wire,
// waits keep the calling thread's events flowing, time moves on its own.

#include "tests/sim/SimTestSupport.h"

#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

class InProcessApiTest : public SimLineTest {};

TEST_F(InProcessApiTest, StateSetThroughTheApiIsWhatTheWireShows)
{
    sim->editState([](SimLoadState& s) {
        s.mode = SimMode::CW;
        s.setPower = 60.0f;
        s.currentLimit = 20.0f;
        s.voltageLimit = 100.0f;
        s.powerLimit = 250.0f;
        s.remote = true;
        s.sense = true;
        s.inputOn = true;
    });
    sim->setModelCode(7);
    sim->setCapacity(1.5);
    sim->forceProtection({.ot = true});

    const QByteArray modeModel = transact(ReadRegisters(1, 0x0B04, 3), 11);
    EXPECT_EQ(quint8(modeModel[4]), 3);   // CW
    EXPECT_EQ(quint8(modeModel[8]), 7);
    EXPECT_EQ(readFloat(0x0A05), 60.0f);
    EXPECT_EQ(readFloat(0x0A30), 1.5f);
    const QByteArray limits = transact(ReadRegisters(1, 0x0A34, 6), 17);
    EXPECT_EQ(FloatFromReply(limits, 3), 20.0f);
    EXPECT_EQ(FloatFromReply(limits, 7), 100.0f);
    EXPECT_EQ(FloatFromReply(limits, 11), 250.0f);
    EXPECT_EQ(readCoilBits(0x0500, 4), 0b1001);
    EXPECT_EQ(readCoilBits(0x0510, 1), 1);
    EXPECT_EQ(readCoilBits(0x0520, 6), 0b001000);
    EXPECT_NEAR(readFloat(0x0B00) * readFloat(0x0B02), 60.0f, 1e-3);

    sim->editState([](SimLoadState& s) { s.protection.ov = true; });
    EXPECT_EQ(readCoilBits(0x0520, 6), 0b001010);
    EXPECT_EQ(readCoilBits(0x0510, 1), 0) << "setting OV switches the input off";
}

TEST_F(InProcessApiTest, WaitKeepsTheCallingThreadsEventsFlowing)
{
    // The request is sent by a timer of this thread: the wait can only succeed if it lets
    // the timer run, as a program on the GUI thread needs.
    QTimer::singleShot(20, [this] { client.send(ReadRegisters(1, 0x0B00, 4)); });
    EXPECT_TRUE(sim->waitForRequests(1, 5000));
    EXPECT_EQ(client.readExactly(13).size(), 13);
    EXPECT_FALSE(sim->waitForRequests(2, 50)) << "no second request came";
}

TEST_F(InProcessApiTest, WaitOnAThreadWithoutEventLoop)
{
    std::atomic<bool> reached{false};
    std::thread waiter([&] {
        reached = sim->waitFor([](const QList<SimRequest>& log) {
            return !log.isEmpty() && log.last().commandCode == 43;
        }, 5000);
    });
    command(42);
    command(43);
    waiter.join();
    EXPECT_TRUE(reached);
}

TEST_F(InProcessApiTest, RequestServedSignalFiresPerRequest)
{
    std::atomic<int> served{0};   // counted on the simulator's thread
    QObject::connect(sim.get(), &LoadSimulator::requestServed, sim.get(), [&] { ++served; }, Qt::DirectConnection);
    client.send(ReadRegisters(1, 0x0B00, 4) + ReadRegisters(1, 0x0B04, 3));
    EXPECT_EQ(client.readExactly(24).size(), 24);
    EXPECT_TRUE(sim->waitForRequests(2, 2000));
    EXPECT_EQ(served, 2);
}

TEST(LoadSimulatorClock, RealTimeMovesTheDeviceWithoutAnyRequest)
{
    SimConfig config;
    config.device = SimDefaultDevice(SimDeviceKind::Capacitor);   // 1 F at 50 V
    config.timeScale = 100.0;
    LoadSimulator sim(config);
    ASSERT_TRUE(sim.start());
    sim.editState([](SimLoadState& s) {
        s.mode = SimMode::BatteryDischarge;
        s.setCurrent = 1.0f;
        s.inputOn = true;
    });
    const double start = sim.state().sourceVoltage;
    double now = start;
    for (int i = 0; i < 500 && now >= start - 1.0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        now = sim.state().sourceVoltage;
    }
    EXPECT_LT(now, start - 1.0);
    EXPECT_GT(sim.state().capacityAh, 0.0);
}

}  // namespace
