// Seven-segment display text, lamps and switch pictures as assistive tools see them, and
// the pace at which readouts and lamps repaint.
#include "ui/DisplayFrame.h"
#include "ui/Lamp.h"
#include "ui/SevenSegmentDisplay.h"
#include "ui/SevenSegmentFace.h"
#include "ui/SwitchImage.h"

#include <QAccessible>
#include <QEventLoop>
#include <QLabel>
#include <QHBoxLayout>
#include <QLCDNumber>
#include <QPainter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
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

// A readout without a valid reading shows dashes in the digit places of its precision,
// dimmed, on screen and to assistive tools; the kept value returns once marked fresh.
TEST(SevenSegmentDisplay, StaleShowsDimmedDashesUntilFreshAgain)
{
    EXPECT_EQ(SevenSegmentDisplay::StaleText(4), QStringLiteral("-----.----"));
    EXPECT_EQ(SevenSegmentDisplay::StaleText(5), QStringLiteral("----.-----"));
    EXPECT_EQ(SevenSegmentDisplay::StaleText(0), QStringLiteral("---------"));

    SevenSegmentDisplay display;
    display.setSegmentColor(QColor(0, 255, 0));
    display.setDecimals(4);
    display.setValue(24);
    display.show();
    DisplayFrame::Flush();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&display);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("24.0000"));
    const QColor live = display.palette().color(QPalette::WindowText);

    display.setStale(true);
    DisplayFrame::Flush();
    EXPECT_TRUE(display.isStale());
    EXPECT_EQ(display.text(), QStringLiteral("-----.----"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("-----.----"));
    EXPECT_LT(display.palette().color(QPalette::WindowText).value(), live.value() / 2) << "dimmed";
    // A new value while stale (a mode switch shows the mode's reading) keeps the dashes.
    display.setDecimals(5);
    display.setValue(1.5);
    DisplayFrame::Flush();
    EXPECT_EQ(display.text(), QStringLiteral("----.-----"));

    display.setStale(false);
    DisplayFrame::Flush();
    EXPECT_EQ(display.text(), QStringLiteral("1.50000"));
    EXPECT_EQ(display.palette().color(QPalette::WindowText), live);
}

// Style sheets are set on the console above the readouts when its fonts are fitted to
// the window; repolishing must not give a readout back the colours it had when first
// polished: not those of another mode, nor live colours under the dashes of a silent load.
TEST(SevenSegmentDisplay, ColoursSurviveAStyleSheetSetAbove)
{
    QWidget panel;
    panel.setStyleSheet(QStringLiteral("QLabel{font-size:12px}"));
    auto* display = new SevenSegmentDisplay(&panel);
    display->setSegmentColor(QColor(0, 255, 0));
    display->setValue(24);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    DisplayFrame::Flush();

    display->setSegmentColor(QColor(255, 200, 0));   // another mode's colour
    panel.setStyleSheet(QStringLiteral("QLabel{font-size:10px}"));
    EXPECT_EQ(display->palette().color(QPalette::WindowText), QColor(255, 200, 0));

    display->setStale(true);
    DisplayFrame::Flush();
    const QColor dimmed = display->palette().color(QPalette::WindowText);
    EXPECT_NE(dimmed, QColor(255, 200, 0));
    panel.setStyleSheet(QStringLiteral("QLabel{font-size:12px}"));
    EXPECT_EQ(display->palette().color(QPalette::WindowText), dimmed);
    EXPECT_EQ(display->text(), SevenSegmentDisplay::StaleText(display->decimals()));
}

// The stock boxed seven-segment number a readout stands for, showing `text` in the
// readout's size and colours.
QImage StockReadout(const SevenSegmentDisplay& display, const QString& text)
{
    QLCDNumber reference(SevenSegmentDisplay::Digits);
    reference.setSmallDecimalPoint(true);
    reference.setSegmentStyle(QLCDNumber::Flat);
    reference.setFrameShape(QFrame::Box);
    reference.setFrameShadow(QFrame::Plain);
    reference.setLineWidth(1);
    reference.setAutoFillBackground(true);
    reference.resize(display.size());
    reference.setPalette(display.palette());
    reference.display(text);
    return reference.grab().toImage();
}

// The readout draws its one-pixel box itself and its digits from pictures of each glyph;
// it must look exactly like the boxed seven-segment number it stands for, live and
// dimmed, at the sizes the window gives it and in other colours, the pictures following
// every change of size and colour.
TEST(SevenSegmentDisplay, LooksLikeABoxedSevenSegmentNumber)
{
    const QSize sizes[] = {{240, 60}, {152, 38}, {97, 31}, {331, 74}, {420, 46}, {181, 97}};
    const double values[] = {-12.3456, 0.11, 123456789, 9876.54321, 0, -0.5, 20000, 1234567890123.0};
    SevenSegmentDisplay display;
    for (const QColor& colour : {QColor(255, 210, 0), QColor(0, 200, 255)}) {
        display.setSegmentColor(colour);
        for (const QSize& size : sizes) {
            display.resize(size);
            for (double value : values) {
                display.setValue(value);
                for (bool stale : {false, true}) {
                    display.setStale(stale);
                    const QImage shown = display.grab().toImage();
                    SCOPED_TRACE(QStringLiteral("%1x%2 %3 %4 %5")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(display.text(), stale ? QStringLiteral("dimmed") : QStringLiteral("live"),
                                          colour.name())
                                     .toStdString());
                    EXPECT_EQ(shown, StockReadout(display, display.text()));
                }
                display.setStale(false);
            }
        }
    }
}

// The glyph pictures draw every text a readout shows at the sizes the window gives
// readouts (the stock drawing is only the way out for what they cannot promise), and
// decline texts they cannot draw exactly.
TEST(SevenSegmentFace, DrawsReadoutTextsAndDeclinesTheRest)
{
    SevenSegmentFace face(SevenSegmentDisplay::Digits);
    SevenSegmentDisplay display;
    for (const QSize& size : {QSize(240, 60), QSize(152, 38), QSize(97, 31), QSize(331, 74)}) {
        display.resize(size);
        for (const QString& text : {QStringLiteral("-12.3456"), QStringLiteral("----.----"), QStringLiteral("123456789"),
                                    QStringLiteral("0.0000")}) {
            QPixmap drawn(size);
            drawn.fill(display.palette().color(QPalette::Window));
            QPainter painter(&drawn);
            EXPECT_TRUE(face.paint(painter, text, size, 1, display.palette())) << text.toStdString();
        }
    }
    QPixmap drawn(240, 60);
    QPainter painter(&drawn);
    for (const QString& text : {QStringLiteral("1234567890"), QStringLiteral("1e+10"), QStringLiteral(".5"),
                                QStringLiteral("1..5")})
        EXPECT_FALSE(face.paint(painter, text, drawn.size(), 1, display.palette())) << text.toStdString();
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

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// A reading every few milliseconds, each with new digits and a lamp that flips: the
// display and the lamp repaint once per display frame at most, and show the last state.
TEST(DisplayFrame, ReadoutsAndLampsRepaintOncePerFrameNotPerReading)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* display = new SevenSegmentDisplay(&window);
    auto* lamp = new Lamp(QStringLiteral("OT"), &window);
    layout->addWidget(display);
    layout->addWidget(lamp);
    window.resize(400, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DisplayFrame::Flush();
    QTest::qWait(DisplayFrame::IntervalMs);
    PaintCounter displayPaints(display), lampPaints(lamp);
    const quint64 framesBefore = DisplayFrame::FramesDrawn();
    constexpr int Readings = 100;
    for (int i = 1; i <= Readings; ++i) {
        display->setValue(i * 0.0011);
        lamp->setLit(i % 2 == 1);
        QTest::qWait(2);   // the next reading comes a little later
    }
    // The last frame draws the last reading.
    EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<QLCDNumber*>(display)->value() == 0.11; }, 2000));
    const int frames = int(DisplayFrame::FramesDrawn() - framesBefore);
    EXPECT_LE(displayPaints.paints, frames + 1) << frames << " frames for " << Readings << " readings";
    EXPECT_LE(lampPaints.paints, frames + 1) << frames << " frames for " << Readings << " readings";
    EXPECT_GE(displayPaints.paints, 1);
    // The text and the lamp's state are the last reading's.
    EXPECT_EQ(display->text(), QStringLiteral("0.1100"));
    EXPECT_FALSE(lamp->isLit());
}

// The program's own kind of waiting: an event loop that sleeps until something is due
// (QTest::qWait polls instead and never lets the loop go to sleep).
void RunEventLoopFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Readings every 10 ms, as the load is polled, each asking for a frame: the frames come
// at their pace and are drawn in the readings' wakes, not in wakes of their own (each
// wake costs the program system time); with nothing else waking the program, the frame's
// own timer still draws it.
TEST(DisplayFrame, FramesRideOnTheReadingsWakes)
{
    QWidget window;
    auto* display = new SevenSegmentDisplay(&window);
    window.resize(300, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    DisplayFrame::Flush();
    const quint64 framesBefore = DisplayFrame::FramesDrawn();
    const quint64 ownBefore = DisplayFrame::FramesDrawnOnTheirOwnWake();
    int readings = 0;
    QTimer reading;
    reading.setTimerType(Qt::PreciseTimer);
    QObject::connect(&reading, &QTimer::timeout, [&] { display->setValue(++readings * 0.001); });
    reading.start(10);
    RunEventLoopFor(1000);
    reading.stop();
    const int frames = int(DisplayFrame::FramesDrawn() - framesBefore);
    const int ownWakes = int(DisplayFrame::FramesDrawnOnTheirOwnWake() - ownBefore);
    EXPECT_GE(frames, 10) << readings << " readings";
    EXPECT_LE(frames, 1000 / DisplayFrame::IntervalMs + 1);
    // A busy machine may hold a reading back past a frame's time now and then.
    EXPECT_LE(ownWakes, frames / 4) << frames << " frames, " << readings << " readings";

    // No readings: a value given just after a frame is still drawn, by the frame's own timer.
    DisplayFrame::Flush();
    display->setValue(42);
    RunEventLoopFor(3 * DisplayFrame::IntervalMs);
    EXPECT_EQ(static_cast<QLCDNumber*>(display)->value(), 42);
    EXPECT_GT(DisplayFrame::FramesDrawnOnTheirOwnWake(), ownBefore + ownWakes);
}

} // namespace
