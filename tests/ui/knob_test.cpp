// The set-value knob: steps per key, wheel and drag, clamping, and when it reports a
// finished change (never for a position set by the program).
#include "ui/Knob.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Fixture around one shown knob ranging up to 100, with key step 0.05, page step 1 and wheel step
// 0.25, placed at 50 before each test.
class KnobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The maximum is set before the position because the position is clamped to the maximum in
        // force, as the programmatic positioning test shows with setMaximum(10).
        knob.setMaximum(100);
        knob.setKeyStep(0.05);
        knob.setPageStep(1);
        knob.setWheelStep(0.25);
        knob.setPosition(50);
        knob.resize(200, 230);
        knob.show();
        knob.setFocus();
    }

    // Sends one vertical wheel event at (100, 100); in Qt's angle units 120 is one whole notch,
    // which moves the knob by one wheel step of 0.25.
    void Wheel(int delta)
    {
        const QPointF pos(100, 100);
        QWheelEvent event(pos, knob.mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // sendEvent delivers synchronously, so the caller can check the position right after Wheel
        // returns.
        QApplication::sendEvent(&knob, &event);
    }

    Knob knob;
};

struct KeyCase {
    Qt::Key key;
    double expected;
};

TEST_F(KnobTest, KeysStepAndReportOneFinishedChangePerPress)
{
    // From 50, Up and Right add the key step (50.05), Down and Left subtract it (49.95), and
    // PageUp and PageDown move by the page step of 1.
    const KeyCase cases[] = {{Qt::Key_Up, 50.05}, {Qt::Key_Right, 50.05}, {Qt::Key_Down, 49.95},
                             {Qt::Key_Left, 49.95}, {Qt::Key_PageUp, 51}, {Qt::Key_PageDown, 49}};
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(int(c.key));
        // Each case restarts at 50, and the spy is created afresh, so the count covers only this
        // one press and release.
        knob.setPosition(50);
        QSignalSpy finished(&knob, &Knob::positionChangeFinished);
        QTest::keyClick(&knob, c.key);
        EXPECT_DOUBLE_EQ(knob.position(), c.expected);
        EXPECT_EQ(finished.count(), 1);
    }
}

TEST_F(KnobTest, HeldKeyFinishesOnceWhenReleased)
{
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    for (int i = 0; i < 4; ++i) {
        // Presses after the first carry the autorepeat flag, as a held key produces them.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), i > 0);
        QApplication::sendEvent(&knob, &press);
        if (i < 3) {
            // Qt pairs each repeated press with an autorepeat release; these must not count as the
            // end of the change.
            QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier, QString(), true);
            QApplication::sendEvent(&knob, &repeatRelease);
        }
    }
    EXPECT_EQ(finished.count(), 0);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&knob, &release);
    EXPECT_EQ(finished.count(), 1);
    // Four presses at 0.05 each: 50 + 4 × 0.05 = 50.2, reported once on the real release.
    EXPECT_DOUBLE_EQ(knob.position(), 50.2);
}

TEST_F(KnobTest, ClampsToZeroAndMaximumAndReportsNothingWithoutChange)
{
    // 99.5 + 1 would be 100.5 and is clamped to 100; the second PageUp changes nothing, so the
    // count stays at 1.
    knob.setPosition(99.5);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    QTest::keyClick(&knob, Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(knob.position(), 100);
    QTest::keyClick(&knob, Qt::Key_PageUp);
    EXPECT_DOUBLE_EQ(knob.position(), 100);
    EXPECT_EQ(finished.count(), 1);

    // 0.5 − 1 is clamped to 0, and the text shows four decimals.
    knob.setPosition(0.5);
    QTest::keyClick(&knob, Qt::Key_PageDown);
    EXPECT_DOUBLE_EQ(knob.position(), 0);
    EXPECT_EQ(knob.positionText(), QStringLiteral("0.0000"));
}

TEST_F(KnobTest, ProgramPositioningNeverReportsAFinishedChange)
{
    // Four changes: 50 → 12.5, 500 clamped to 100, the new maximum pulls 100 down to 10, and −3 is
    // clamped to 0. Each emits positionChanged but none emits a finished change.
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    QSignalSpy changed(&knob, &Knob::positionChanged);
    knob.setPosition(12.5);
    knob.setPosition(500);     // clamped
    knob.setMaximum(10);       // clamps the position again
    knob.setPosition(-3);
    EXPECT_DOUBLE_EQ(knob.position(), 0);
    EXPECT_EQ(changed.count(), 4);
    EXPECT_EQ(finished.count(), 0);
}

// Net wheel delta 120 + 120 − 120 + 240 = 360, three notches of 0.25, so 50 becomes 50.75. The
// finished change arrives only after the wheel has been quiet, so wait() runs the event loop until
// it fires.
TEST_F(KnobTest, WheelSpinIsOneChangeFinishedWhenTheWheelRests)
{
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    Wheel(120);
    Wheel(120);
    Wheel(-120);
    Wheel(240);
    EXPECT_DOUBLE_EQ(knob.position(), 50.75);
    EXPECT_EQ(finished.count(), 0);
    ASSERT_TRUE(finished.wait(2000));
    EXPECT_EQ(finished.count(), 1);
    // Fine-grained wheels add up to whole notches.
    Wheel(60);
    EXPECT_DOUBLE_EQ(knob.position(), 50.75);
    Wheel(60);
    EXPECT_DOUBLE_EQ(knob.position(), 51);
}

TEST_F(KnobTest, DragClockwiseRaisesAndFinishesOnRelease)
{
    knob.setPosition(10);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    const QPoint centre = QRectF(0, 0, 200, 230).toRect().center();
    // From the left of the centre over the top to the right: a clockwise half turn.
    const QPoint left(30, 100), top(100, 30), right(170, 100);
    // Going left, over the top, then right around the centre is a clockwise turn, which must raise
    // the position; the test does not fix the exact amount.
    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, left);
    QTest::mouseMove(&knob, top);
    QTest::mouseMove(&knob, right);
    EXPECT_GT(knob.position(), 10);
    EXPECT_EQ(finished.count(), 0);
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, right);
    EXPECT_EQ(finished.count(), 1);
    Q_UNUSED(centre);

    // A click without movement changes nothing and reports nothing.
    const double before = knob.position();
    // Press and release at one point report nothing, so the count stays at the single drag.
    QTest::mouseClick(&knob, Qt::LeftButton, Qt::NoModifier, top);
    EXPECT_DOUBLE_EQ(knob.position(), before);
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(KnobTest, AccessibleValueAndOperatorSetting)
{
    knob.setUnit(QStringLiteral("V"));
    knob.setPosition(12.5);
    knob.setAccessibleName(QStringLiteral("iKnobVCRP"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&knob);
    ASSERT_NE(iface, nullptr);
    // The knob presents itself as a dial whose value text is the four-decimal position, a space
    // and the unit.
    EXPECT_EQ(iface->role(), QAccessible::Dial);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("iKnobVCRP"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("12.5000 V"));
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    QSignalSpy finished(&knob, &Knob::positionChangeFinished);
    // Setting the value through accessibility counts as an operator change, so unlike setPosition
    // it reports a finished change.
    value->setCurrentValue(20.0);
    EXPECT_DOUBLE_EQ(knob.position(), 20);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(knob.focusPolicy() & Qt::TabFocus);
}

} // namespace
