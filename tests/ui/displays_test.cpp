// Seven-segment display text, lamps and switch pictures as assistive tools see them.
#include "ui/Lamp.h"
#include "ui/SevenSegmentDisplay.h"
#include "ui/SwitchImage.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct FormatCase {
    double value;
    int decimals;
    const char* text;
};

TEST(SevenSegmentDisplay, FormatsWithItsDecimalsWithinNineDigits)
{
    const FormatCase cases[] = {
        {12.5, 4, "12.5000"},     {1.234567, 5, "1.23457"}, {0, 4, "0.0000"},
        {-0.00001, 4, "0.0000"},  {-2.5, 4, "-2.5000"},     {20000, 4, "20000.0000"},
        {100000, 4, "100000.000"}, {123456789, 4, "123456789"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(SevenSegmentDisplay::Format(c.value, c.decimals), QString::fromLatin1(c.text)) << c.value;
}

TEST(SevenSegmentDisplay, AccessibleTextIsTheShownValue)
{
    SevenSegmentDisplay display;
    display.setAccessibleName(QStringLiteral("iAnalogOperationModeCV"));
    display.setDecimals(4);
    display.setValue(3.14159);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&display);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("iAnalogOperationModeCV"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("3.1416"));
    display.setDecimals(2);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("3.14"));
}

TEST(Lamp, StateIsVisibleToAssistiveTools)
{
    Lamp lamp(QStringLiteral("OV"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&lamp);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("OV"));
    EXPECT_FALSE(iface->state().checked);
    lamp.setLit(true);
    EXPECT_TRUE(iface->state().checked);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("on"));
}

TEST(SwitchImage, ReportsTheButtonAndShowsOnlyWhatItIsTold)
{
    SwitchImage sw;
    sw.setCaptions(QStringLiteral("Input ON"), QStringLiteral("Input OFF"));
    sw.show();
    QSignalSpy pressed(&sw, &SwitchImage::pressed);
    QTest::mousePress(sw.lever(), Qt::RightButton);
    QTest::mousePress(sw.lever(), Qt::LeftButton);
    ASSERT_EQ(pressed.count(), 2);
    EXPECT_EQ(pressed[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(pressed[1][0].value<Qt::MouseButton>(), Qt::LeftButton);
    EXPECT_FALSE(sw.isOn());   // the owner decides the position

    // The accessible press acts like the left button; a disabled switch reports nothing.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&sw);
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->actionInterface(), nullptr);
    iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed.count(), 3);
    sw.setEnabled(false);
    QTest::mousePress(sw.lever(), Qt::LeftButton);
    sw.press();
    EXPECT_EQ(pressed.count(), 3);

    sw.setOn(true);
    EXPECT_TRUE(iface->state().checked);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("Input ON"));
}

} // namespace
