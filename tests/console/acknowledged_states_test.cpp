// What the console shows when the load does not take a command: the switches, the mode
// buttons and the lamps show what the load acknowledged; with the link down a click sends
// nothing and changes nothing on screen but the link's message; the readouts look stale
// while no valid reading arrives and the status bar says what to check.
#include "SimulatedConsoleFixture.h"
#include "tests/support/SimWire.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "console/ModeButton.h"
#include "console/SwitchController.h"
#include "control/ConsoleFlags.h"
#include "link/LinkTexts.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"
#include "ui/DisplayFrame.h"
#include "ui/Lamp.h"
#include "ui/SevenSegmentDisplay.h"
#include "ui/SwitchImage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <array>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AcknowledgedStates : public SimulatedConsoleFixture {
protected:
    void ConnectToLoad()
    {
        SimulatedConsoleFixture::ConnectToLoad();
        // A reading has reached the readouts.
        ASSERT_TRUE(DelayMsUntil([this] { return !view->iAnalogOperationModeCV->isStale() && LoadStatus.Voltage > 1; }, 5000));
    }
    // Waits until the link has noticed that the load is silent.
    void WaitForLinkDown() { ASSERT_TRUE(DelayMsUntil([] { return !CommOK; }, 5000)); }
};

QString ReadTextFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One switch: its picture and the flag behind it.
struct SwitchCase {
    const char* name;
    std::function<SwitchImage*(ConsoleView&)> image;
    std::function<bool()> flag;
};

const SwitchCase Switches[] = {
    {"PC control", [](ConsoleView& v) { return v.ImageRemoteState; }, [] { return bool(LoadStatus.Remote); }},
    {"input", [](ConsoleView& v) { return v.ImageOutputState; }, [] { return bool(LoadStatus.InputOn); }},
    {"short circuit", [](ConsoleView& v) { return v.ImageShortCircuitState; }, [] { return bool(LoadStatus.ShortCircuit); }},
    {"local keys", [](ConsoleView& v) { return v.ImageRWLockState; }, [] { return bool(LoadStatus.RWLock); }},
    {"sense", [](ConsoleView& v) { return v.ImageSenseState; }, [] { return bool(LoadStatus.Sense); }},
};

TEST_F(AcknowledgedStates, ASwitchTheLoadRefusesStaysWhereItWas)
{
    sim.editState([](SimLoadState& s) { s.setCurrent = 1; });
    ConnectToLoad();
    for (const SwitchCase& c : Switches) {
        SCOPED_TRACE(c.name);
        SwitchImage* image = c.image(*view);
        const bool before = c.flag();
        ASSERT_EQ(image->isOn(), before);
        // Every reply from now on is a refusal (exception 4, device failure): the poll in
        // flight, if any, and the switch's commands.
        sim.refuseNextReplies(4, -1);
        sim.clearLog();
        QTest::mousePress(image->lever(), Qt::LeftButton);
        EXPECT_FALSE(simwire::Writes(sim.requests()).isEmpty()) << "the command went out";
        EXPECT_EQ(c.flag(), before);
        EXPECT_EQ(image->isOn(), before);
        EXPECT_TRUE(image->isEnabled());
        sim.clearFaults();
        ASSERT_TRUE(DelayMsUntil([] { return CommOK; }, 5000));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();

    // Once the load answers again, the same click switches it.
    sim.clearLog();
    QTest::mousePress(view->ImageOutputState->lever(), Qt::LeftButton);
    EXPECT_EQ(simwire::Writes(sim.requests()), (QStringList{"CMD 42", "CCBLOCK 1"}));
    EXPECT_TRUE(LoadStatus.InputOn);
    EXPECT_TRUE(view->ImageOutputState->isOn());
    EXPECT_TRUE(sim.state().inputOn);
}

TEST_F(AcknowledgedStates, AModeTheLoadDoesNotTakeIsNotShownOrStored)
{
    sim.editState([](SimLoadState& s) {
        s.mode = SimMode::CC;
        s.setCurrent = 1;
        s.setVoltage = 12;
        s.inputOn = true;
    });
    ConnectToLoad();
    ASSERT_EQ(LoadStatus.Mode, ModeCC);
    // CV at 12 V below the source draws more than the 1 A of now: the switch is confirmed.
    confirmAnswer = MessageAnswer::Yes;
    // The load is unplugged, but the link has not noticed yet: the write times out.
    sim.setUnplugged(true);
    QTest::mouseClick(view->ImageOperationModeCV, Qt::LeftButton);
    EXPECT_EQ(LoadStatus.Mode, ModeCC);
    EXPECT_TRUE(view->ImageOperationModeCC->isActiveMode());
    EXPECT_FALSE(view->ImageOperationModeCV->isActiveMode());
    EXPECT_EQ(sim.state().mode, SimMode::CC);
    EXPECT_FALSE(QFile::exists(IniPath) && ReadTextFile(IniPath).contains(QStringLiteral("OperationMode=1")))
        << "a mode the load never took is not stored";
    // The lamps follow the mode the load has: never CV.
    controller->Switches().RefreshLamps();
    EXPECT_FALSE(view->iLedCV->isLit());
    if (CommOK) {
        EXPECT_TRUE(view->iLedCC->isLit());
    }

    // Plugged in again, the click switches the load and the console.
    sim.clearFaults();
    ASSERT_TRUE(DelayMsUntil([] { return CommOK; }, 5000));
    messages.clear();
    QTest::mouseClick(view->ImageOperationModeCV, Qt::LeftButton);
    EXPECT_EQ(LoadStatus.Mode, ModeCV);
    EXPECT_TRUE(view->ImageOperationModeCV->isActiveMode());
    EXPECT_EQ(sim.state().mode, SimMode::CV);
    EXPECT_TRUE(ReadTextFile(IniPath).contains(QStringLiteral("OperationMode=1")));
}

TEST_F(AcknowledgedStates, WithTheLinkDownAClickChangesNothingButTheLinksMessage)
{
    sim.editState([](SimLoadState& s) { s.setCurrent = 1; });
    ConnectToLoad();
    sim.setUnplugged(true);
    WaitForLinkDown();
    // Every write the link puts on the line (an unplugged load receives nothing).
    int writesSent = 0;
    QObject::connect(link.get(), &LoadLink::frameSent, link.get(), [&writesSent](const QByteArray& frame, qint64) {
        if (frame.size() > 1 && (quint8(frame[1]) == 0x05 || quint8(frame[1]) == 0x10))
            ++writesSent;
    });
    struct Click {
        const char* name;
        std::function<void()> click;
    };
    const Click clicks[] = {
        {"PC control", [&] { QTest::mousePress(view->ImageRemoteState->lever(), Qt::LeftButton); }},
        {"input", [&] { QTest::mousePress(view->ImageOutputState->lever(), Qt::LeftButton); }},
        {"short circuit", [&] { QTest::mousePress(view->ImageShortCircuitState->lever(), Qt::LeftButton); }},
        {"local keys", [&] { QTest::mousePress(view->ImageRWLockState->lever(), Qt::LeftButton); }},
        {"sense", [&] { QTest::mousePress(view->ImageSenseState->lever(), Qt::LeftButton); }},
        {"CW mode", [&] { QTest::mouseClick(view->ImageOperationModeCW, Qt::LeftButton); }},
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.name);
        const std::array<bool, 5> pictures{view->ImageRemoteState->isOn(), view->ImageOutputState->isOn(),
                                           view->ImageShortCircuitState->isOn(), view->ImageRWLockState->isOn(),
                                           view->ImageSenseState->isOn()};
        messages.clear();
        writesSent = 0;
        c.click();
        EXPECT_EQ(messages, QStringList{CommFailedText(1)});
        EXPECT_EQ(writesSent, 0);
        const std::array<bool, 5> after{view->ImageRemoteState->isOn(), view->ImageOutputState->isOn(),
                                        view->ImageShortCircuitState->isOn(), view->ImageRWLockState->isOn(),
                                        view->ImageSenseState->isOn()};
        EXPECT_EQ(after, pictures);
        EXPECT_EQ(LoadStatus.Mode, ModeCC);
        EXPECT_TRUE(view->ImageOperationModeCC->isActiveMode());
    }
}

struct StaleCase {
    quint8 language;
    const char* hint;
};

TEST_F(AcknowledgedStates, ReadoutsLookStaleWhileTheLoadIsSilentAndTheStatusBarSaysWhatToCheck)
{
    const StaleCase cases[] = {{1, "No answer: check the cable, port, address and baud rate"},
                               {0, "无应答：请检查电缆、端口、地址和波特率"}};
    sim.editState([](SimLoadState& s) {
        s.mode = SimMode::CV;
        s.setVoltage = 12;
    });
    ConnectToLoad();
    SevenSegmentDisplay* const readouts[] = {view->iAnalogOperationModeCV, view->iAnalogOperationModeCC,
                                             view->iAnalogOperationModeCR, view->iAnalogOperationModeCW,
                                             view->iAnalogVCRPRealValue};
    for (const StaleCase& c : cases) {
        SCOPED_TRACE(int(c.language));
        UILanguage = c.language;
        link->RefreshStatusTexts();
        DisplayFrame::Flush();
        for (SevenSegmentDisplay* readout : readouts) {
            EXPECT_FALSE(readout->isStale());
            EXPECT_FALSE(readout->text().startsWith(QLatin1Char('-')));
        }
        EXPECT_EQ(link->StatusBarSystemText(), SystemStatusText(true, c.language));

        sim.setUnplugged(true);
        WaitForLinkDown();
        DisplayFrame::Flush();
        for (SevenSegmentDisplay* readout : readouts) {
            EXPECT_TRUE(readout->isStale());
            EXPECT_EQ(readout->text(), SevenSegmentDisplay::StaleText(readout->decimals()));
        }
        EXPECT_EQ(link->StatusBarSystemText(), QString::fromUtf8(c.hint));

        // The first valid reading after the load answers again makes them live.
        sim.clearFaults();
        ASSERT_TRUE(DelayMsUntil([&] { return !view->iAnalogOperationModeCV->isStale(); }, 5000));
        DisplayFrame::Flush();
        for (SevenSegmentDisplay* readout : readouts)
            EXPECT_FALSE(readout->isStale());
        EXPECT_EQ(view->iAnalogOperationModeCV->text(), SevenSegmentDisplay::Format(LoadStatus.Voltage, 4));
        EXPECT_TRUE(CommOK);
        EXPECT_EQ(link->StatusBarSystemText(), SystemStatusText(true, c.language));
    }
}

} // namespace
