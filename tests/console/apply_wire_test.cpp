// What the load receives when the operator picks a mode or a set value is applied.
#include "ConsoleTestSupport.h"

#include "app/SystemParaFile.h"
#include "console/ModeButton.h"
#include "ui/Knob.h"
#include "ui/SevenSegmentDisplay.h"

#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>
#include <utility>
#include <QApplication>
#include <QWheelEvent>

using namespace consoletest;

namespace {

// Adds nothing to ConsoleFixture; every test checks the FakeLoad log.
class ApplyWire : public ConsoleFixture {};

struct ApplyCase {
    int mode;
    // The log lines expected after applying 12.5 in that mode.
    QStringList wire;
};

// CV, CR and CW write a float to the mode's register and then the mode command, whereas CC goes
// out as one combined block. After each apply, polling must be enabled again and SetValueBusy
// cleared.
TEST_F(ApplyWire, EachModeWritesItsValueAndCommand)
{
    Connect();
    const ApplyCase cases[] = {
        {ModeCV, {"FLOAT 0A03 12.5", "CMD 2"}},
        {ModeCC, {"CCBLOCK cmd=1 12.5"}},
        {ModeCR, {"FLOAT 0A07 12.5", "CMD 4"}},
        {ModeCW, {"FLOAT 0A05 12.5", "CMD 3"}},   // input off: no off/on pair
    };
    for (const ApplyCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // The preset starts at 0, so 12.5 is a real change. The log is cleared after showing the
        // mode so that only the apply's writes remain.
        ShowMode(c.mode, 0);
        load.ClearLog();
        view->iKnobVCRP->setPosition(12.5);
        // Calls the slot directly, in place of the knob's release.
        modes().iKnobVCRPPositionChangeFinished();
        EXPECT_EQ(load.Log(), c.wire);
        EXPECT_DOUBLE_EQ(PresetFor(LoadStatus, c.mode), 12.5);
        EXPECT_EQ(view->iAnalogVCRPSetValue->text(), QStringLiteral("12.5000"));
        EXPECT_TRUE(PollEnabled);
        EXPECT_FALSE(SetValueBusy);
    }
}

// Clicking the mode already active sends nothing and does not even create the parameter file.
TEST_F(ApplyWire, ClickOnTheActiveModeSendsAndWritesNothing)
{
    Connect();
    ShowMode(ModeCC, 2);
    QTest::mouseClick(view->ImageOperationModeCC, Qt::LeftButton);
    EXPECT_TRUE(load.Log().isEmpty());
    EXPECT_FALSE(QFile::exists(IniPath));
}

// The CV click sends CV's own preset 24, not the 2 shown for CC. The new mode is then stored in
// the parameter file.
TEST_F(ApplyWire, ModeClickStoresTheModeAndSwitchesTheLoadWithItsValue)
{
    Connect();
    LoadStatus.PresetV = 24;
    ShowMode(ModeCC, 2);
    // A click on the caption label reaches the button as well.
    QTest::mouseClick(view->ImageOperationModeCV->captionLabel(), Qt::LeftButton);
    EXPECT_EQ(load.Log(), (QStringList{"FLOAT 0A03 24", "CMD 2"}));
    EXPECT_EQ(LoadStatus.Mode, ModeCV);
    EXPECT_TRUE(view->ImageOperationModeCV->isActiveMode());
    EXPECT_FALSE(view->ImageOperationModeCC->isActiveMode());
    ASSERT_TRUE(QFile::exists(IniPath));
    QFile file(IniPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("OperationMode=1")));
}

// Entering CW with the input on gives input off (43), the power value, the CW command and input on
// (42). A later CW apply with the input still on sends only the value and the command, so the
// rearm happens once per entry.
TEST_F(ApplyWire, EnteringCwWithInputOnRearmsTheInputOnce)
{
    Connect();
    LoadStatus.PresetP = 50;
    ShowMode(ModeCC, 2);
    LoadStatus.InputOn = true;
    modes().ImageOperationModeCWClick();
    EXPECT_EQ(load.Log(), (QStringList{"CMD 43", "FLOAT 0A05 50", "CMD 3", "CMD 42"}));
    EXPECT_FALSE(CwRearmPending);

    load.ClearLog();
    view->iKnobVCRP->setPosition(60);
    modes().iKnobVCRPPositionChangeFinished();
    EXPECT_EQ(load.Log(), (QStringList{"FLOAT 0A05 60", "CMD 3"}));
}

// The CC preset of 25 exceeds the lowered maximum of 10, so the knob, the readout and the frame
// all carry 10.
TEST_F(ApplyWire, SetValueAboveALoweredMaximumIsShownAndSentClamped)
{
    Connect();
    LoadStatus.PresetI = 25;
    SystemPara.CC.MAX = 10;
    ShowMode(ModeCC, 25);
    EXPECT_DOUBLE_EQ(view->iKnobVCRP->position(), 10);
    EXPECT_EQ(view->iAnalogVCRPSetValue->text(), QStringLiteral("10.0000"));
    modes().iKnobVCRPPositionChangeFinished();
    EXPECT_EQ(load.Log(), (QStringList{"CCBLOCK cmd=1 10"}));
}

struct KnobGestureCase {
    const char* name;
    std::function<void(Knob*)> gesture;
    QStringList wire;   // what the load gets, starting from 10 V
};

// One arrow key, page key or wheel notch moves the set value by exactly the step the
// settings dialog shows and stores (0.01 / 1 / 0.04 here), and the load gets that value.
TEST_F(ApplyWire, EachKnobGestureMovesExactlyTheStepOfTheSettings)
{
    Connect();
    SystemPara.CV = ModeKnobPara{0.01, 1, 0.04, 120};
    auto wheel = [](Knob* knob, int delta) {
        const QPointF at(knob->width() / 2.0, knob->height() / 2.0);
        QWheelEvent event(at, knob->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(knob, &event);
    };
    const KnobGestureCase cases[] = {
        {"arrow up", [](Knob* k) { QTest::keyClick(k, Qt::Key_Up); }, {"FLOAT 0A03 10.01", "CMD 2"}},
        {"arrow left", [](Knob* k) { QTest::keyClick(k, Qt::Key_Left); }, {"FLOAT 0A03 9.99", "CMD 2"}},
        {"page up", [](Knob* k) { QTest::keyClick(k, Qt::Key_PageUp); }, {"FLOAT 0A03 11", "CMD 2"}},
        {"page down", [](Knob* k) { QTest::keyClick(k, Qt::Key_PageDown); }, {"FLOAT 0A03 9", "CMD 2"}},
        {"wheel notch up", [wheel](Knob* k) { wheel(k, 120); }, {"FLOAT 0A03 10.04", "CMD 2"}},
        {"wheel notch down", [wheel](Knob* k) { wheel(k, -120); }, {"FLOAT 0A03 9.96", "CMD 2"}},
    };
    // Each gesture starts again from 10 V, e.g. page down gives 10 − 1 = 9. Focus is set because
    // the key clicks go to the focused knob.
    for (const KnobGestureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ShowMode(ModeCV, 10);
        EXPECT_DOUBLE_EQ(view->iKnobVCRP->keyStep(), 0.01);
        EXPECT_DOUBLE_EQ(view->iKnobVCRP->pageStep(), 1);
        EXPECT_DOUBLE_EQ(view->iKnobVCRP->wheelStep(), 0.04);
        view->iKnobVCRP->setFocus();
        load.ClearLog();
        c.gesture(view->iKnobVCRP);
        // The wheel's change is finished once the wheel rests.
        EXPECT_TRUE(QTest::qWaitFor([&] { return load.Log().size() >= c.wire.size(); }, 2000));
        EXPECT_EQ(load.Log(), c.wire);
    }
    EXPECT_EQ(view->iKnobVCRP->unit(), QStringLiteral("V"));
}

// With SetValueBusy set, the apply is dropped: nothing is sent and PresetI stays 3.
TEST_F(ApplyWire, ApplyWhileBusyIsDropped)
{
    Connect();
    ShowMode(ModeCC, 3);
    SetValueBusy = true;
    modes().iKnobVCRPPositionChangeFinished();
    EXPECT_TRUE(load.Log().isEmpty());
    EXPECT_DOUBLE_EQ(LoadStatus.PresetI, 3);
}

// With nothing sent, the preset, the readout and the knob all fall back to 3.
TEST_F(ApplyWire, AValueThatNeverReachedTheLoadIsNotShownAsSet)
{
    // The port is closed: the write cannot go out.
    ShowMode(ModeCV, 3);
    view->iKnobVCRP->setPosition(7.25);
    modes().iKnobVCRPPositionChangeFinished();
    EXPECT_TRUE(load.Log().isEmpty());
    EXPECT_DOUBLE_EQ(LoadStatus.PresetV, 3);
    EXPECT_EQ(view->iAnalogVCRPSetValue->text(), QStringLiteral("3.0000"));
    EXPECT_DOUBLE_EQ(view->iKnobVCRP->position(), 3);
}

// No port is needed, because only the display is checked. The current 1.234567 shows as 1.23457,
// while in CR the resistance 8.5 shows as 8.5000 with the unit taken from ResistanceUnit.
TEST_F(ApplyWire, ModeSwitchShowsUnitsDecimalsAndRestoresEachModesValue)
{
    LoadStatus.PresetR = 33;
    LoadStatus.Current = 1.234567;
    LoadStatus.Resistance = 8.5;
    ShowMode(ModeCC, 4);
    EXPECT_EQ(view->iAnalogVCRPRealValue->text(), QStringLiteral("1.23457"));
    ShowMode(ModeCR, 33);
    EXPECT_EQ(view->iKnobVCRP->unit(), QStringLiteral("Oh"));
    EXPECT_EQ(view->LabelVCRPSetUnit->text(), QStringLiteral("Oh"));
    EXPECT_EQ(view->iAnalogVCRPRealValue->text(), QStringLiteral("8.5000"));
    EXPECT_DOUBLE_EQ(view->iKnobVCRP->position(), 33);
    controller->SetLoadOperationMode(ModeCC);
    EXPECT_DOUBLE_EQ(view->iKnobVCRP->position(), 4);
    EXPECT_EQ(ProgramTableMode, ModeCC);
}

TEST_F(ApplyWire, ModeSwitchHandsOverToThePagesInOrder)
{
    QStringList calls;
    ModeController& m = modes();
    // ProgramTableMode is captured when each signal is emitted, which shows that "write" still
    // sees CC while the program page already sees the new mode.
    QObject::connect(&m, &ModeController::WriteProgramParaRequested, [&] { calls << QStringLiteral("write %1").arg(ProgramTableMode); });
    QObject::connect(&m, &ModeController::SetProgramParaRequested, [&](int mode) { calls << QStringLiteral("program %1 %2").arg(mode).arg(ProgramTableMode); });
    QObject::connect(&m, &ModeController::SetHotKeyParaRequested, [&](int mode) { calls << QStringLiteral("hotkey %1").arg(mode); });
    QObject::connect(&m, &ModeController::SetScanParaRequested, [&](int mode) { calls << QStringLiteral("scan %1").arg(mode); });
    QObject::connect(&m, &ModeController::IVCurveAvailabilityChanged, [&](bool cv) { calls << QStringLiteral("iv %1").arg(cv); });
    QObject::connect(&m, &ModeController::TestEditorRefreshRequested, [&] { calls << QStringLiteral("test"); });
    ShowMode(ModeCC, 0);
    calls.clear();
    controller->SetLoadOperationMode(ModeCV);
    // The order is part of the contract: write first, then program, hotkey, scan, IV availability
    // (true for CV) and test editor.
    EXPECT_EQ(calls, (QStringList{"write 2", "program 1 1", "hotkey 1", "scan 1", "iv 1", "test"}));
}

TEST_F(ApplyWire, ModeChangedWhileWaitingForAPollIsWrittenWithThatModesValue)
{
    Connect();
    LoadStatus.PresetV = 24;
    ShowMode(ModeCC, 2);
    view->iKnobVCRP->setPosition(5);
    // A poll is still in flight, so the apply waits for it; meanwhile the operator
    // picks CV. The load must not get the 5 A meant for CC as a CV voltage.
    AwaitingReply = 2;
    QTimer::singleShot(0, [this] {
        QTest::mouseClick(view->ImageOperationModeCV, Qt::LeftButton);
        AwaitingReply = 0;
    });
    modes().iKnobVCRPPositionChangeFinished();
    EXPECT_EQ(load.Log(), (QStringList{"FLOAT 0A03 24", "CMD 2"}));
    EXPECT_EQ(LoadStatus.Mode, ModeCV);
    // CC keeps its old 2, because the 5 never went out.
    EXPECT_DOUBLE_EQ(LoadStatus.PresetV, 24);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetI, 2);
    EXPECT_EQ(view->iAnalogVCRPSetValue->text(), QStringLiteral("24.0000"));
}

TEST_F(ApplyWire, ModeClickedWhileTheValueGoesOutLeavesTheLoadInTheShownMode)
{
    Connect();
    LoadStatus.PresetV = 24;
    ShowMode(ModeCC, 2);
    view->iKnobVCRP->setPosition(5);
    // The click comes while the CC value is on its way; its own write is dropped as
    // the apply is busy, yet the load must end in CV like the console.
    bool clicked = false;
    // Queued: the click comes from the event loop while the frame is on the wire.
    QObject::connect(
        link.get(), &LoadLink::frameSent, view.get(),
        [&] {
            // std::exchange returns false only the first time, so only the first frame triggers
            // the click.
            if (!std::exchange(clicked, true))
                QTest::mouseClick(view->ImageOperationModeCV, Qt::LeftButton);
        },
        Qt::QueuedConnection);
    modes().iKnobVCRPPositionChangeFinished();
    ASSERT_TRUE(clicked);
    // The CC block goes out first and the CV switch follows it; PresetI keeps the 5 because that
    // value did reach the load.
    EXPECT_EQ(load.Log(), (QStringList{"CCBLOCK cmd=1 5", "FLOAT 0A03 24", "CMD 2"}));
    EXPECT_EQ(LoadStatus.Mode, ModeCV);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetI, 5);
    EXPECT_DOUBLE_EQ(LoadStatus.PresetV, 24);
    EXPECT_TRUE(PollEnabled);
    EXPECT_FALSE(SetValueBusy);
}

} // namespace
