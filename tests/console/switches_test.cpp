// The five state switches: what each press sends, the flags and pictures that follow,
// the lock refusal, and that only the left button acts.
#include "ConsoleTestSupport.h"

#include "console/SwitchController.h"
#include "ui/Knob.h"
#include "ui/SwitchImage.h"

#include <QApplication>
#include <QFrame>
#include <QTest>
#include <QTimer>

using namespace consoletest;

namespace {

// Each test first calls Connect(), then works the levers and compares load.Log(), the writes the
// load received in the order they were sent, with the expected list.
class Switches : public ConsoleFixture {};

TEST_F(Switches, OnlyTheLeftButtonActs)
{
    Connect();
    // Right and middle presses on the remote and input levers must leave the log empty and the
    // remote flag and picture off. Only after that does a left press show its single coil write.
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QTest::mousePress(view->ImageRemoteState->lever(), button);
        QTest::mousePress(view->ImageOutputState->lever(), button);
    }
    EXPECT_TRUE(load.Log().isEmpty());
    EXPECT_FALSE(LoadStatus.Remote);
    EXPECT_FALSE(view->ImageRemoteState->isOn());

    // The left press writes coil 0x0500 ON and sets both LoadStatus.Remote and the picture.
    // Afterwards the switch is enabled again and PollEnabled is on, so the press leaves nothing
    // paused.
    QTest::mousePress(view->ImageRemoteState->lever(), Qt::LeftButton);
    EXPECT_EQ(load.Log(), (QStringList{"COIL 0500 ON"}));
    EXPECT_TRUE(LoadStatus.Remote);
    EXPECT_TRUE(view->ImageRemoteState->isOn());
    EXPECT_TRUE(view->ImageRemoteState->isEnabled());
    EXPECT_TRUE(PollEnabled);
}

TEST_F(Switches, InputOnSendsInputOnThenTheModesSetValue)
{
    Connect();
    // ShowMode puts the console in CC with 1.5 as its set value. The input-on press then sends
    // command 42 and then the CC block carrying 1.5, so the load starts from the console's value.
    ShowMode(ModeCC, 1.5);
    QTest::mousePress(view->ImageOutputState->lever(), Qt::LeftButton);
    EXPECT_EQ(load.Log(), (QStringList{"CMD 42", "CCBLOCK cmd=1 1.5"}));
    EXPECT_TRUE(LoadStatus.InputOn);
    EXPECT_TRUE(view->ImageOutputState->isOn());

    load.ClearLog();
    // The second press on the same lever turns the input off: only command 43 goes out, with no
    // set value.
    QTest::mousePress(view->ImageOutputState->lever(), Qt::LeftButton);
    EXPECT_EQ(load.Log(), (QStringList{"CMD 43"}));
    EXPECT_FALSE(LoadStatus.InputOn);
    EXPECT_FALSE(view->ImageOutputState->isOn());
}

TEST_F(Switches, ShortCircuitOnAndReleaseInCwWithInputOn)
{
    Connect();
    ShowMode(ModeCW, 40);
    LoadStatus.InputOn = true;
    // In CW at 40 W with the input marked on, pressing the short-circuit lever sends command 26
    // and nothing else.
    QTest::mousePress(view->ImageShortCircuitState->lever(), Qt::LeftButton);
    EXPECT_EQ(load.Log(), (QStringList{"CMD 26"}));
    EXPECT_TRUE(LoadStatus.ShortCircuit);

    load.ClearLog();
    // Releasing the short here sends the same four writes as a change to CW with the input on:
    // input off (43), the power at 0x0A05, the CW command 3, then input on (42).
    QTest::mousePress(view->ImageShortCircuitState->lever(), Qt::LeftButton);
    EXPECT_EQ(load.Log(), (QStringList{"CMD 43", "FLOAT 0A05 40", "CMD 3", "CMD 42"}));
    EXPECT_FALSE(LoadStatus.ShortCircuit);
    EXPECT_FALSE(view->ImageShortCircuitState->isOn());
    EXPECT_TRUE(PollEnabled);
}

TEST_F(Switches, ShortCircuitReleaseInOtherModesJustReappliesTheMode)
{
    Connect();
    ShowMode(ModeCV, 12.5);
    LoadStatus.InputOn = true;
    LoadStatus.ShortCircuit = true;
    QTest::mousePress(view->ImageShortCircuitState->lever(), Qt::LeftButton);
    // In CV the release only rewrites the voltage at 0x0A03 and sends command 2. No input off and
    // on goes around it, unlike the CW case above.
    EXPECT_EQ(load.Log(), (QStringList{"FLOAT 0A03 12.5", "CMD 2"}));
}

TEST_F(Switches, LockInPanelControlIsRefusedWithAWarning)
{
    Connect();
    LoadStatus.Remote = false;
    LoadStatus.RWLock = true;
    // In panel control the lock press writes nothing. It gives exactly one warning, checked here
    // in English, and RWLock stays true.
    QTest::mousePress(view->ImageRWLockState->lever(), Qt::LeftButton);
    EXPECT_TRUE(load.Log().isEmpty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages[0].text, QStringLiteral("Please switch to PC control mode for operation!"));
    EXPECT_TRUE(LoadStatus.RWLock);
}

TEST_F(Switches, LockInPcControlDisablesTheLocalKeys)
{
    Connect();
    LoadStatus.Remote = true;
    LoadStatus.RWLock = true;
    view->ImageRWLockState->setOn(true);
    QTest::mousePress(view->ImageRWLockState->lever(), Qt::LeftButton);
    // Local keys disabled: the lock coil goes on.
    EXPECT_EQ(load.Log(), (QStringList{"COIL 0501 ON"}));
    // In PC control the flag and the picture both end up off, the opposite of the coil, which the
    // press turned on.
    EXPECT_FALSE(LoadStatus.RWLock);
    EXPECT_FALSE(view->ImageRWLockState->isOn());
    EXPECT_TRUE(messages.empty());
}

TEST_F(Switches, SenseSwitchClearsTheInputWithoutAnInputCommand)
{
    Connect();
    LoadStatus.InputOn = true;
    view->ImageOutputState->setOn(true);
    // The sense press sends coil 0x0503 ON and then command 41. The input flag and picture are
    // cleared even though no command 43 is sent.
    QTest::mousePress(view->ImageSenseState->lever(), Qt::LeftButton);
    EXPECT_EQ(load.Log(), (QStringList{"COIL 0503 ON", "CMD 41"}));
    EXPECT_TRUE(LoadStatus.Sense);
    EXPECT_FALSE(LoadStatus.InputOn);
    EXPECT_FALSE(view->ImageOutputState->isOn());
}

TEST_F(Switches, DisabledPanelIgnoresPresses)
{
    Connect();
    view->PanelControlStateMain->setEnabled(false);
    // With the panel disabled, neither the mouse press nor a direct press() call reaches the load,
    // so the guard does not depend on mouse handling alone.
    QTest::mousePress(view->ImageRemoteState->lever(), Qt::LeftButton);
    view->ImageRemoteState->press();
    EXPECT_TRUE(load.Log().isEmpty());
}

TEST_F(Switches, SwitchStatesFollowTheLinkRead)
{
    Connect();
    // Coils 0x0500..: remote on, lock coil off (local keys allowed), sense on.
    load.SetCoils(0x0500, 0b1001);
    // Bit 0 at coil 0x0510 is what shows the input as on in the checks below.
    load.SetCoils(0x0510, 0b1);
    link->SendLoadReadRemoteRWLockSenseState(200);
    link->SendLoadReadOutputState(200);
    // The two reads only fill LoadStatus. ShowSwitchStates then sets the pictures from those
    // values.
    controller->Switches().ShowSwitchStates();
    EXPECT_TRUE(view->ImageRemoteState->isOn());
    // The lock coil is off here, and the lock picture shows on, matching the lock tests above.
    EXPECT_TRUE(view->ImageRWLockState->isOn());
    EXPECT_TRUE(view->ImageSenseState->isOn());
    EXPECT_TRUE(view->ImageOutputState->isOn());
    EXPECT_FALSE(view->ImageShortCircuitState->isOn());
}

// ProtectionCase holds one pattern of protection coil bits and whether the input flag and picture
// should survive reading it.
struct ProtectionCase {
    quint8 bits;
    bool inputStaysOn;
};

TEST_F(Switches, ProtectionReadShowsTheInputOffOnlyForOvOcOp)
{
    Connect();
    // Each case sets one bit at coil 0x0520. The three lowest bits turn the input off, and bits 3
    // to 5 leave it on.
    const ProtectionCase cases[] = {{0b000001, false}, {0b000010, false}, {0b000100, false},
                                    {0b001000, true}, {0b010000, true}, {0b100000, true}};
    for (const ProtectionCase& c : cases) {
        SCOPED_TRACE(int(c.bits));
        // The input is set on again before each case, so a case that clears it does not carry over
        // into the next one.
        LoadStatus.InputOn = true;
        view->ImageOutputState->setOn(true);
        load.SetCoils(0x0520, c.bits);
        link->SendLoadReadOVOCOPOTRVUNREGState(200);
        EXPECT_EQ(view->ImageOutputState->isOn(), c.inputStaysOn);
        EXPECT_EQ(LoadStatus.InputOn, c.inputStaysOn);
    }
}

TEST_F(Switches, KeyboardFocusStaysOnTheSwitchThatWasOperated)
{
    Connect();
    ShowMode(ModeCC, 1.5);
    view->show();
    view->activateWindow();
    // Keyboard focus and key clicks only reach the switch once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->ImageOutputState->setFocus();
    ASSERT_TRUE(view->ImageOutputState->hasFocus());
    // Space on the input switch, and again while its commands are still going out: the
    // switch is disabled meanwhile, and the second press must not work the short-circuit
    // switch next to it.
    QTimer::singleShot(0, [] { QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space); });
    // The timer's zero-delay callback runs while this press's commands are going out and events
    // are processed. A null widget makes QTest send the Space to whichever widget has focus at
    // that moment.
    QTest::keyClick(view->ImageOutputState, Qt::Key_Space);
    // Only one pair of input writes appears and the short-circuit flag stays clear, so the nested
    // Space was swallowed.
    EXPECT_EQ(load.Log(), (QStringList{"CMD 42", "CCBLOCK cmd=1 1.5"}));
    EXPECT_TRUE(LoadStatus.InputOn);
    EXPECT_FALSE(LoadStatus.ShortCircuit);
    // Once through, the focus is back on the input switch: Space switches it off again.
    EXPECT_TRUE(view->ImageOutputState->hasFocus());
    // The Space goes to the focused widget again, so this press proves that focus came back to the
    // input switch.
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    EXPECT_EQ(load.Log(), (QStringList{"CMD 42", "CCBLOCK cmd=1 1.5", "CMD 43"}));
    EXPECT_FALSE(LoadStatus.InputOn);
    EXPECT_FALSE(LoadStatus.ShortCircuit);
}

} // namespace
