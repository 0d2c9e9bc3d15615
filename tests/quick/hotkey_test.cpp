// Hotkeys as the load and the parameter file see them.
#include "QuickTestSupport.h"

#include "app/IniFile.h"
#include "quick/HotKeyPanel.h"
#include "quick/QuickControls.h"
#include "quick/SetHotKey_unit.h"
#include "ui/Knob.h"
#include "ui/SevenSegmentDisplay.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace quicktest;

namespace {

// Fixture for the hotkey panel tests; it adds to QuickPageFixture an accessor for the panel and a
// helper that drives the hotkey setting dialog.
class HotKeys : public QuickPageFixture {
protected:
    HotKeyPanel& panel() { return page->HotKeys(); }
    // Right-presses hotkey n; `answer` works the dialog once it is open.
    void EditHotKey(int n, const std::function<void(TSetHotKeyForm&)>& answer)
    {
        bool opened = false;
        Soon([&] {
            auto* form = qobject_cast<TSetHotKeyForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            opened = true;
            answer(*form);
        });
        QTest::mouseClick(panel().ButtonHotKey[n - 1], Qt::RightButton);
        EXPECT_TRUE(opened);
    }
};

TEST_F(HotKeys, AValueAboveTheLimitIsAppliedAsTheLimit)
{
    sim.editState([](SimLoadState& s) { s.powerLimit = 100; });
    ConnectToLoad();
    ASSERT_DOUBLE_EQ(SystemPara.CW.MAX, 100);
    // Slot index 2 is the third button. It holds 150 W, above the 100 W maximum that the simulated
    // load reported on connect.
    HotKeyPara.HotKey[ModeSlot(ModeCW)][2] = 150;
    PickMode(ModeCW);
    EXPECT_EQ(panel().ButtonHotKey[2]->text(), QStringLiteral("150 W"));
    // Clearing the log here leaves only the writes caused by the click for the check below.
    sim.clearLog();

    QTest::mouseClick(panel().ButtonHotKey[2], Qt::LeftButton);

    // The value sent to the load is the limit (100), not the stored 150. It is followed by the
    // command that applies it.
    EXPECT_EQ(LoadWrites(), (QStringList{"FLOAT 0A05 100", "CMD 3"}));
    EXPECT_DOUBLE_EQ(view->iAnalogVCRPSetValue->value(), 100);
    EXPECT_FLOAT_EQ(sim.state().setPower, 100);
    EXPECT_EQ(panel().ButtonHotKey[2]->text(), QStringLiteral("150 W"));   // shown unchanged
}

TEST_F(HotKeys, AClickWhileTheLinkIsDownSaysSoAndLeavesTheSetValueAsTheLoadHasIt)
{
    ConnectToLoad();
    HotKeyPara.HotKey[ModeSlot(ModeCC)][0] = 2.5;
    PickMode(ModeCC);
    // The preset current already on the load, read after the mode change. The ASSERT_NE makes sure
    // a wrongly applied 2.5 could be told apart from it.
    const double applied = LoadStatus.PresetI;
    ASSERT_NE(applied, 2.5);
    sim.setUnplugged(true);
    // Waits up to 5000 ms for the link to be seen as lost before clicking.
    ASSERT_TRUE(DelayMsUntil([] { return !CommOK; }, 5000));
    shown.clear();

    QTest::mouseClick(panel().ButtonHotKey[0], Qt::LeftButton);

    // The message is compared character for character with what the application shows, spelling
    // included.
    EXPECT_EQ(shown, QStringList{"Communction failed,please retry it after debugging."});
    EXPECT_DOUBLE_EQ(view->iAnalogVCRPSetValue->value(), applied) << "a value the load never took shows as set";
    EXPECT_DOUBLE_EQ(LoadStatus.PresetI, applied);
}

TEST_F(HotKeys, CaptionsFollowTheModeAndEachModeKeepsItsOwnValues)
{
    HotKeyPara.HotKey[ModeSlot(ModeCV)][0] = 12.5;
    HotKeyPara.HotKey[ModeSlot(ModeCC)][0] = 2;
    controller->SetLoadOperationMode(ModeCV);
    EXPECT_EQ(panel().ButtonHotKey[0]->text(), QStringLiteral("12.5 V"));
    // The eighth key was never given a value, so it shows 0 in the current mode's unit.
    EXPECT_EQ(panel().ButtonHotKey[7]->text(), QStringLiteral("0 V"));
    controller->SetLoadOperationMode(ModeCC);
    EXPECT_EQ(panel().ButtonHotKey[0]->text(), QStringLiteral("2 A"));
    EXPECT_EQ(panel().ButtonHotKey[0]->accessibleName(), QStringLiteral("2 A"));
}

TEST_F(HotKeys, RightClickEditsTheValueAndSendsNothing)
{
    ConnectToLoad();
    PickMode(ModeCR);
    for (int slot = 0; slot < ParaModeCount; ++slot)
        HotKeyPara.HotKey[slot][1] = 7;
    // Setting the mode again after writing the values refreshes the captions with 7.
    controller->SetLoadOperationMode(ModeCR);
    sim.clearLog();

    // Hotkey 2 is index 1 in HotKeyPara, the slot the loop above filled with 7. In the parameter
    // file the key name uses the 1-based number, as in CR_HotKey2.
    EditHotKey(2, [](TSetHotKeyForm& form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("HotKey Setting"));
        EXPECT_EQ(form.LabelHot->text(), QStringLiteral(" Resistance"));
        EXPECT_EQ(form.LabelHotUnit->text(), QStringLiteral("Oh"));
        EXPECT_DOUBLE_EQ(form.iAnalogHot->value(), 7);
        form.iAnalogHot->setValue(12.5);
        QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    });

    EXPECT_TRUE(LoadWrites().isEmpty()) << LoadWrites().join(' ').toStdString();
    EXPECT_EQ(panel().ButtonHotKey[1]->text(), QStringLiteral("12.5 Oh"));
    EXPECT_DOUBLE_EQ(HotKeyPara.HotKey[ModeSlot(ModeCR)][1], 12.5);
    // Only the current mode's slot changes; the other modes keep 7.
    for (int mode : {ModeCV, ModeCC, ModeCW})
        EXPECT_DOUBLE_EQ(HotKeyPara.HotKey[ModeSlot(mode)][1], 7);
    const IniFile ini(IniPath);
    EXPECT_EQ(ini.ReadString(QStringLiteral("HotKeyPara"), QStringLiteral("CR_HotKey2"), QString()), QStringLiteral("12.5"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("HotKeyPara"), QStringLiteral("CC_HotKey2"), QString()), QStringLiteral("7"));
}

TEST_F(HotKeys, CancelledDialogAndKeyboardMenuKey)
{
    controller->SetLoadOperationMode(ModeCC);
    EditHotKey(4, [](TSetHotKeyForm& form) {
        form.iAnalogHot->setValue(3);
        QTest::mouseClick(form.ButtonCancel, Qt::LeftButton);
    });
    // Cancel discards the typed 3, and no parameter file is created.
    EXPECT_DOUBLE_EQ(HotKeyPara.HotKey[ModeSlot(ModeCC)][3], 0);
    EXPECT_FALSE(QFile::exists(IniPath));

    // The context-menu key edits the focused hotkey too.
    bool opened = false;
    Soon([&] {
        auto* form = qobject_cast<TSetHotKeyForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        opened = true;
        form->reject();
    });
    // A keyboard-reason context menu event sent straight to the sixth button stands for the menu
    // key.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(2, 2), panel().ButtonHotKey[5]->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(panel().ButtonHotKey[5], &key);
    EXPECT_TRUE(opened);
    // The panel records the edited hotkey 1-based: button index 5 gives 6.
    EXPECT_EQ(panel().HotKeyEditIndex, 6);
}

TEST_F(HotKeys, ATypedValueAboveTheLimitStaysAsTypedAndIsRefusedWithTheReason)
{
    SystemPara.CC.MAX = 30;
    controller->SetLoadOperationMode(ModeCC);
    EditHotKey(1, [](TSetHotKeyForm& form) {
        auto* field = form.iAnalogHot->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        field->selectAll();
        // keyClicks goes through the spin box, so the check below catches keys lost to validation
        // while typing.
        QTest::keyClicks(form.iAnalogHot, QStringLiteral("45"));
        EXPECT_EQ(field->text(), QStringLiteral("45")) << "a key was dropped while typing";
        const auto* note = form.findChild<QLabel*>(QStringLiteral("LabelHotNote"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisibleTo(&form));
        EXPECT_EQ(note->text(), QStringLiteral("45 A is above the CC maximum, 30 A"));
        EXPECT_FALSE(form.ButtonOk->isEnabled());
        // Calling the click handler directly checks the refusal itself, not just the disabled
        // button.
        form.ButtonOkClick();
        EXPECT_TRUE(form.isVisible()) << "a value above the limit was taken";

        // Back within the limit the note goes and OK stores it.
        field->selectAll();
        QTest::keyClicks(form.iAnalogHot, QStringLiteral("25"));
        EXPECT_FALSE(note->isVisibleTo(&form));
        QTest::mouseClick(form.ButtonOk, Qt::LeftButton);
    });
    // EditHotKey(1) edits index 0, which now holds the second typed value, 25.
    EXPECT_DOUBLE_EQ(HotKeyPara.HotKey[ModeSlot(ModeCC)][0], 25);
}

TEST_F(HotKeys, AStoredValueAboveTheLimitShowsClampedInTheDialog)
{
    controller->SetLoadOperationMode(ModeCC);
    // A stored value 50 above the CC maximum; the dialog must open at the maximum, and reject
    // leaves the store untouched.
    HotKeyPara.HotKey[ModeSlot(ModeCC)][0] = SystemPara.CC.MAX + 50;
    EditHotKey(1, [](TSetHotKeyForm& form) {
        EXPECT_DOUBLE_EQ(form.iAnalogHot->value(), SystemPara.CC.MAX);
        form.reject();
    });
}

} // namespace
