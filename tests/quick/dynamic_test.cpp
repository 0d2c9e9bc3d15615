// Dynamic mode as the load, the console and the parameter file see it.
#include "QuickTestSupport.h"

#include "app/IniFile.h"
#include "link/codec/FrameCodec.h"
#include "quick/DynamicModeController.h"
#include "quick/DynamicPanel.h"
#include "quick/QuickControls.h"
#include "quick/SetDynamic_unit.h"
#include "ui/Lamp.h"
#include "ui/SwitchImage.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace quicktest;

namespace {

// Runs the dynamic panel of the quick page against the simulated load; the helpers store setting 1
// and build the exact bytes the load should receive for it.
class Dynamic : public QuickPageFixture {
protected:
    DynamicPanel& panel() { return page->DynamicView(); }

    // Setting 1: LevelA 1 A, WidthA 2 ms, Rising 0.5 ms, LevelB 3 A, WidthB 4 ms, Falling 0.25 ms.
    void StoreSettingOne(int trigger)
    {
        // Values are in parameter order (LevelA, WidthA, Rising, LevelB, WidthB, Falling); column
        // 0 of Value holds setting 1 and column 1 setting 2.
        const double values[] = {1, 2, 0.5, 3, 4, 0.25};
        for (int param = 0; param < DynamicParaStru::ParamCount; ++param)
            DynamicPara.Value[param][0] = values[param];
        DynamicPara.DynamicTrigger = trigger;
        page->SetDynamicPara();
    }

    // The frame the load must receive for setting 1 with trigger word m.
    static QByteArray ExpectedFrame(quint8 m)
    {
        // A fixed header, then the six floats in the load's order, which differs from the
        // parameter order, then a zero byte, the trigger word and the checksum.
        QByteArray frame = QByteArray::fromHex("01100A21000D1A");
        for (double v : {1.0, 3.0, 2.0, 4.0, 0.5, 0.25})   // A level, B level, A width, B width, rising, falling
            AppendFloat(frame, v);
        frame.append(char(0)).append(char(m));
        AppendCrc(frame);
        return frame;
    }

    // Returns the raw bytes of the first logged request with function 0x10 at start 0x0A21, or an
    // empty array when none was sent, so a missing write shows up as a frame mismatch.
    QByteArray DynamicFrameSent() const
    {
        for (const SimRequest& r : sim.requests())
            if (r.function == 0x10 && r.start == 0x0A21)
                return r.raw;
        return {};
    }
};

TEST_F(Dynamic, InputOffAnsweredYesSwitchesOnThenSendsTheSettingAndStartsIt)
{
    ConnectToLoad();
    ASSERT_FALSE(LoadStatus.InputOn);
    StoreSettingOne(1);
    sim.clearLog();
    answers = {MessageAnswer::Yes};

    QTest::mouseClick(panel().ButtonDynamic[0], Qt::LeftButton);

    EXPECT_EQ(shown, QStringList{"The input state is OFF presently.\r\nDo you want to turn ON and continue?"});
    // The Yes answer adds one write ahead of the setting and the start command; with the input
    // already on, only the last two appear.
    EXPECT_EQ(LoadWrites(), (QStringList{"CMD 42", "REGS 0A21 x13", "CMD 25"}));
    EXPECT_EQ(DynamicFrameSent().toHex(' '), ExpectedFrame(1).toHex(' '));
    const SimLoadState load = sim.state();
    EXPECT_EQ(load.mode, SimMode::Dynamic);
    EXPECT_TRUE(load.inputOn);
    // Fields follow the frame's order: A level, B level, A width, B width, rising, falling, then
    // the trigger word.
    EXPECT_EQ(load.dynamic, (SimDynamicPara{1, 3, 2, 4, 0.5f, 0.25f, 1}));
    EXPECT_TRUE(view->ImageOutputState->isOn());
    EXPECT_TRUE(PollEnabled);

    // Running look; the console is locked except this panel.
    EXPECT_TRUE(host.locked);
    // Only the dynamic panel stays usable while the rest of the console is locked.
    EXPECT_EQ(host.kept, QList<QWidget*>{dynamicMain});
    EXPECT_TRUE(panel().ButtonDynamic[0]->isHidden());
    EXPECT_FALSE(panel().LabelDynamicON[0]->parentWidget()->isHidden());
    EXPECT_EQ(panel().LabelDynamicON[0]->text(), QStringLiteral("1A 2ms 0.5ms 3A 4ms 0.25ms"));
    EXPECT_FALSE(panel().ButtonDynamic[1]->isHidden());
    // During the run the other setting's panel and the trigger options are disabled; Stop is
    // enabled.
    EXPECT_FALSE(panel().PanelDynamic[1]->isEnabled());
    EXPECT_FALSE(panel().PanelDynamicOption->isEnabled());
    EXPECT_TRUE(panel().ButtonDynamicStop->isEnabled());
    EXPECT_FALSE(panel().PanelDynamicTrigger->isHidden());
    EXPECT_TRUE(view->iLedTran->isLit());
}

TEST_F(Dynamic, PollingGoesOnWhileTheInputOffQuestionIsOpen)
{
    ConnectToLoad();
    ASSERT_FALSE(LoadStatus.InputOn);
    StoreSettingOne(1);
    // Counts the polling reads, functions 0x01 and 0x03, in the request log.
    const auto reads = [this] {
        int count = 0;
        for (const SimRequest& r : sim.requests())
            count += r.function == 0x01 || r.function == 0x03;
        return count;
    };
    int readsWhileOpen = -1;
    // The box stays open for a while, as a real one does while the operator reads it.
    SetMessageHandler([&](MessageKind, const QString& , const QString& text) {
        shown << text;
        const int before = reads();
        DelayMs(700);
        readsWhileOpen = reads() - before;
        return MessageAnswer::Yes;
    });

    QTest::mouseClick(panel().ButtonDynamic[0], Qt::LeftButton);

    ASSERT_EQ(shown.size(), 1);
    EXPECT_GE(readsWhileOpen, 5) << "the load was not polled while the question was open";
    EXPECT_TRUE(page->Dynamic().IsRunning());
    EXPECT_TRUE(sim.state().inputOn);
}

TEST_F(Dynamic, TriggerSetsTheCoilAndStopPutsTheConsoleValueBack)
{
    ConnectToLoad();
    // The console holds 1.5 A in CC mode; Stop must put exactly this value back, seen as a single
    // CCBLOCK 1.5 write.
    LoadStatus.PresetI = 1.5;
    controller->SetLoadOperationMode(ModeCC);
    // Trigger 2 makes the trigger button visible, since only trigger 0 hides it.
    StoreSettingOne(2);
    answers = {MessageAnswer::Yes};
    QTest::mouseClick(panel().ButtonDynamic[0], Qt::LeftButton);
    ASSERT_TRUE(page->Dynamic().IsRunning());
    // Cleared so that only the trigger and Stop writes are compared below.
    sim.clearLog();

    QTest::mouseClick(panel().ButtonDynamicTrigger, Qt::LeftButton);
    EXPECT_EQ(LoadWrites(), QStringList{"COIL 0502 ON"});
    EXPECT_TRUE(view->iLedTrigger->isLit());
    EXPECT_TRUE(sim.state().trigger);
    sim.clearLog();

    QTest::mouseClick(panel().ButtonDynamicStop, Qt::LeftButton);
    EXPECT_EQ(LoadWrites(), QStringList{"CCBLOCK 1.5"});
    EXPECT_EQ(sim.state().mode, SimMode::CC);
    EXPECT_FLOAT_EQ(sim.state().setCurrent, 1.5f);
    EXPECT_FALSE(host.locked);
    EXPECT_FALSE(page->Dynamic().IsRunning());
    EXPECT_FALSE(panel().ButtonDynamic[0]->isHidden());
    EXPECT_TRUE(panel().PanelDynamic[0]->isEnabled());
    EXPECT_TRUE(panel().PanelDynamicOption->isEnabled());
    EXPECT_FALSE(panel().ButtonDynamicStop->isEnabled());
    EXPECT_TRUE(panel().PanelDynamicTrigger->isHidden());
    EXPECT_FALSE(view->iLedTran->isLit());
}

TEST_F(Dynamic, StopWithTheLinkLostStillReturnsToIdle)
{
    // The load's input is on from the start, so no question is asked and no answer needs queuing.
    sim.setInputOn(true);
    ConnectToLoad();
    StoreSettingOne(0);
    QTest::mouseClick(panel().ButtonDynamic[0], Qt::LeftButton);
    ASSERT_TRUE(page->Dynamic().IsRunning());
    // Unplugged after the run started: Stop's writes go unanswered, yet the page must still go
    // idle and release the lock, polling and the write flag.
    sim.setUnplugged(true);
    QTest::mouseClick(panel().ButtonDynamicStop, Qt::LeftButton);
    EXPECT_FALSE(page->Dynamic().IsRunning());
    EXPECT_FALSE(host.locked);
    EXPECT_FALSE(panel().ButtonDynamic[0]->isHidden());
    EXPECT_TRUE(PollEnabled);
    EXPECT_FALSE(SetValueBusy);
}

TEST_F(Dynamic, TriggerModeWordAndTriggerButtonFollowTheChoice)
{
    sim.setInputOn(true);
    ConnectToLoad();
    ASSERT_TRUE(LoadStatus.InputOn);
    // Each pass ends with Stop, so the next trigger choice starts from idle.
    for (int trigger : {0, 1, 2}) {
        SCOPED_TRACE(trigger);
        StoreSettingOne(trigger);
        sim.clearLog();
        QTest::mouseClick(panel().ButtonDynamic[0], Qt::LeftButton);
        EXPECT_TRUE(shown.isEmpty());   // input already on: no question
        EXPECT_EQ(LoadWrites(), (QStringList{"REGS 0A21 x13", "CMD 25"}));
        EXPECT_EQ(DynamicFrameSent().toHex(' '), ExpectedFrame(quint8(trigger)).toHex(' '));
        EXPECT_EQ(panel().PanelDynamicTrigger->isHidden(), trigger == 0);
        QTest::mouseClick(panel().ButtonDynamicStop, Qt::LeftButton);
    }
}

TEST_F(Dynamic, RefusedStartsSendNothingAndLeaveTheConsoleUnlocked)
{
    // Before ConnectToLoad the link is down, so the click shows only the link message and nothing
    // reaches the simulator.
    StoreSettingOne(0);
    // No link.
    QTest::mouseClick(panel().ButtonDynamic[0], Qt::LeftButton);
    EXPECT_EQ(shown, QStringList{"Communction failed,please retry it after debugging."});
    EXPECT_EQ(sim.requestCount(), 0);

    // Input off, answered No.
    shown.clear();
    ConnectToLoad();
    sim.clearLog();
    // No declines turning the input on: nothing is written, the console is never locked and
    // polling keeps running.
    answers = {MessageAnswer::No};
    QTest::mouseClick(panel().ButtonDynamic[0], Qt::LeftButton);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(LoadWrites().isEmpty());
    EXPECT_EQ(host.lockCalls, 0);
    EXPECT_TRUE(PollEnabled);
    EXPECT_FALSE(page->Dynamic().IsRunning());
    EXPECT_FALSE(panel().ButtonDynamic[0]->isHidden());
}

TEST_F(Dynamic, DialogKeepsTheSmallerLevelAsLevelAAndStartsNothing)
{
    ConnectToLoad();
    sim.clearLog();
    bool opened = false;
    // Runs inside the modal dialog's event loop, fills the fields and presses OK; the right click
    // below opens the dialog for setting 2.
    Soon([&] {
        auto* form = qobject_cast<TSetDynamicForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        opened = true;
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Transition Setting"));
        EXPECT_DOUBLE_EQ(form->iAnalogLevelA->maximum(), SystemPara.CC.MAX);
        EXPECT_DOUBLE_EQ(form->iAnalogLevelB->maximum(), SystemPara.CC.MAX);
        // LevelA is entered above LevelB; after OK the two levels are swapped, so 2 A becomes
        // LevelA, while widths and edges stay as entered.
        form->iAnalogLevelA->setValue(5);
        form->iAnalogWidthA->setValue(10);
        form->iAnalogRising->setValue(0.5);
        form->iAnalogLevelB->setValue(2);
        form->iAnalogWidthB->setValue(20);
        form->iAnalogFalling->setValue(1.25);
        QTest::mouseClick(form->ButtonOk, Qt::LeftButton);
    });
    QTest::mouseClick(panel().ButtonDynamic[1], Qt::RightButton);
    ASSERT_TRUE(opened);

    EXPECT_TRUE(LoadWrites().isEmpty());
    EXPECT_FALSE(page->Dynamic().IsRunning());
    // The right click made setting 2 the edited one; setting 1 keeps its zeros.
    EXPECT_EQ(panel().DynamicEditIndex, 2);
    EXPECT_EQ(panel().ButtonDynamic[1]->text(), QStringLiteral("2A 10ms 0.5ms 5A 20ms 1.25ms"));
    EXPECT_EQ(panel().ButtonDynamic[0]->text(), QStringLiteral("0A 0ms 0ms 0A 0ms 0ms"));
    const IniFile ini(IniPath);
    // Stored keys carry the setting number as a suffix: LevelA2 is setting 2's LevelA.
    EXPECT_EQ(ini.ReadString(QStringLiteral("DynamicPara"), QStringLiteral("LevelA2"), QString()), QStringLiteral("2"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("DynamicPara"), QStringLiteral("LevelB2"), QString()), QStringLiteral("5"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("DynamicPara"), QStringLiteral("Falling2"), QString()), QStringLiteral("1.25"));

    // Cancel stores nothing.
    Soon([] {
        auto* form = qobject_cast<TSetDynamicForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->iAnalogLevelA->setValue(9);
        QTest::mouseClick(form->ButtonCancel, Qt::LeftButton);
    });
    QTest::mouseClick(panel().ButtonDynamic[1], Qt::RightButton);
    EXPECT_DOUBLE_EQ(DynamicPara.Value[DynamicLevelA][1], 2);
}

TEST_F(Dynamic, TriggerChoiceIsWrittenOnlyWhenItChanges)
{
    page->SetDynamicPara();
    ASSERT_TRUE(panel().RadioButtonDynamicOption1->isChecked());
    // Clicking the option already checked writes no parameter file; choosing the third option
    // stores trigger 2 both in memory and in the file.
    QTest::mouseClick(panel().RadioButtonDynamicOption1, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(IniPath));

    QTest::mouseClick(panel().RadioButtonDynamicOption3, Qt::LeftButton);
    EXPECT_EQ(DynamicPara.DynamicTrigger, 2);
    EXPECT_EQ(IniFile(IniPath).ReadInteger(QStringLiteral("DynamicPara"), QStringLiteral("DynamicTrigger"), -1), 2);
}

} // namespace
