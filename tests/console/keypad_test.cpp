// The numeric keypad: entry rules, the system separator, a non-number entry, and the
// confirm key that clamps to the mode's maximum and applies.
#include "ConsoleTestSupport.h"

#include "ui/Knob.h"
#include "ui/SevenSegmentDisplay.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace consoletest;

namespace {

// Builds on ConsoleFixture, whose view, modes(), load log and messages the tests below read; the
// keypad's keys are the buttons in view->ButtonCustomSetValue.
class Keypad : public ConsoleFixture {
protected:
    // Presses keys by caption: digits, "ESC", "sep".
    void Press(const QStringList& keys)
    {
        for (const QString& key : keys) {
            QPushButton* button = nullptr;
            // The caption "sep" matches button 11 whatever its text, since that key's caption
            // follows the system separator ("," in the comma test below); if two buttons match,
            // the last one wins.
            for (QPushButton* b : view->ButtonCustomSetValue)
                if (b->text() == key || (key == QLatin1String("sep") && b == view->ButtonCustomSetValue[11]))
                    button = b;
            // ASSERT_NE in a void helper returns from Press only, which still fails the test; the
            // key that could not be found is printed.
            ASSERT_NE(button, nullptr) << key.toStdString();
            QTest::mouseClick(button, Qt::LeftButton);
        }
    }
};

TEST_F(Keypad, SecondSeparatorIsIgnoredAndConfirmApplies)
{
    Connect();
    ShowMode(ModeCV, 0);
    // "12.5.0": the second separator is dropped, so the entry reads "12.50", and the display shows
    // it with four decimals, 12.5000.
    Press({"1", "2", "sep", "5", "sep", "0"});
    EXPECT_EQ(modes().Keypad().text(), QStringLiteral("12.50"));
    EXPECT_EQ(view->iAnalogCustomSetValue->text(), QStringLiteral("12.5000"));
    QTest::mouseClick(view->ButtonCustomSetValueAffirm, Qt::LeftButton);
    // Confirming in CV sends the value first, then the command, in that order, moves the CV knob
    // to 12.5 and empties the entry.
    EXPECT_EQ(load.Log(), (QStringList{"FLOAT 0A03 12.5", "CMD 2"}));
    EXPECT_DOUBLE_EQ(view->iKnobVCRP->position(), 12.5);
    EXPECT_TRUE(modes().Keypad().isEmpty());
}

TEST_F(Keypad, AnEntryAboveTheMaximumShowsTheMaximumAndSaysWhyBeforeItIsApplied)
{
    Connect();
    // With a CC maximum of 30, a first "9" stays under it and a second makes 99, which is above
    // it.
    SystemPara.CC.MAX = 30;
    ShowMode(ModeCC, 0);
    const auto* note = view->findChild<QLabel*>(QStringLiteral("LabelCustomSetNote"));
    ASSERT_NE(note, nullptr);
    Press({"9"});
    EXPECT_EQ(view->iAnalogCustomSetValue->text(), QStringLiteral("9.0000"));
    EXPECT_FALSE(note->isVisibleTo(view.get()));
    Press({"9"});
    // The display is clamped to 30 while the note quotes the typed 99, and nothing reaches the
    // load until confirm, which sends 30 in one block and hides the note.
    EXPECT_EQ(view->iAnalogCustomSetValue->text(), QStringLiteral("30.0000")) << "the entry shows 99, the load would get 30";
    EXPECT_TRUE(note->isVisibleTo(view.get()));
    EXPECT_EQ(note->text(), QStringLiteral("99 A is above the CC maximum, 30 A"));
    EXPECT_TRUE(load.Log().isEmpty()) << "nothing goes out before the confirm key";

    QTest::mouseClick(view->ButtonCustomSetValueAffirm, Qt::LeftButton);
    EXPECT_EQ(load.Log(), (QStringList{"CCBLOCK cmd=1 30"}));
    EXPECT_FALSE(note->isVisibleTo(view.get()));
}

TEST_F(Keypad, SeparatorAloneIsReportedAndTheEntryStays)
{
    // Shows CV at 3, so the display starts at 3.0000.
    ShowMode(ModeCV, 3);
    Press({"sep"});
    // A lone "." is not a number: it is reported exactly once, as an UnhandledError naming the '.'
    // key, yet it stays in the entry.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::UnhandledError);
    EXPECT_TRUE(messages[0].text.contains(QLatin1String("'.'")));
    EXPECT_EQ(modes().Keypad().text(), QStringLiteral("."));
    // The display keeps what it showed; the next digit makes a number again.
    EXPECT_EQ(view->iAnalogCustomSetValue->text(), QStringLiteral("3.0000"));
    Press({"5"});
    // ".5" now parses, giving 0.5000; ESC then empties the entry, the display reads 0.0000, and no
    // further message is raised.
    EXPECT_EQ(view->iAnalogCustomSetValue->text(), QStringLiteral("0.5000"));
    Press({"ESC"});
    EXPECT_TRUE(modes().Keypad().isEmpty());
    EXPECT_EQ(view->iAnalogCustomSetValue->text(), QStringLiteral("0.0000"));
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(Keypad, SystemCommaSeparatorIsTheKeyCaptionAndIsUnderstood)
{
    // The separator is read from the system after the console was built; the first mode
    // switch of the start-up puts it on the key.
    SysDecimal = QStringLiteral(",");
    // SysDecimal is set before ShowMode, so that mode switch puts "," on key 11, and "7,25" parses
    // as 7.25.
    ShowMode(ModeCV, 0);
    EXPECT_EQ(view->ButtonCustomSetValue[11]->text(), QStringLiteral(","));
    Press({"7", "sep", "2", "5"});
    EXPECT_EQ(modes().Keypad().text(), QStringLiteral("7,25"));
    EXPECT_DOUBLE_EQ(view->iAnalogCustomSetValue->value(), 7.25);
}

TEST_F(Keypad, ApplyAndModeSwitchDiscardTheEntry)
{
    ShowMode(ModeCV, 1);
    Press({"9"});
    // Finishing a knob move applies the knob's value and drops the typed 9, so the display goes
    // back to the mode's 1.0000; switching the mode to CC drops an entry as well.
    modes().iKnobVCRPPositionChangeFinished();
    EXPECT_TRUE(modes().Keypad().isEmpty());
    EXPECT_EQ(view->iAnalogCustomSetValue->text(), QStringLiteral("1.0000"));
    Press({"8"});
    controller->SetLoadOperationMode(ModeCC);
    EXPECT_TRUE(modes().Keypad().isEmpty());
}

} // namespace
