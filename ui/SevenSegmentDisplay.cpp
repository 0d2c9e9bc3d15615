#include "ui/SevenSegmentDisplay.h"

#include "ui/AccessibleInstruments.h"
#include "ui/DisplayFrame.h"
#include "ui/InstrumentPalette.h"

#include <QAccessible>
#include <QPainter>
#include <algorithm>
#include <cmath>

SevenSegmentDisplay::SevenSegmentDisplay(QWidget* parent)
    : QLCDNumber(Digits, parent)
{
    InstallInstrumentAccessibility();
    setSmallDecimalPoint(true);
    setSegmentStyle(QLCDNumber::Flat);
    // The one-pixel box in the segments' colour is drawn in paintEvent: the style's frame
    // drawing cost as much as a third of the digits, 25 times a second per readout.
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    setSegmentColor(InstrumentPalette::Current());
    redrawDue_ = true;
    draw();
}

QString SevenSegmentDisplay::Format(double value, int decimals, int digits)
{
    if (!std::isfinite(value))
        value = 0;
    for (int d = std::max(0, decimals); d >= 0; --d) {
        QString text = QString::number(value, 'f', d);
        if (text == QLatin1String("-0") || (text.startsWith(QLatin1String("-0.")) && text.count(QLatin1Char('0')) == text.size() - 2))
            text.remove(0, 1);   // no minus in front of a zero
        int used = 0;
        for (QChar ch : text)
            if (ch != QLatin1Char('.'))
                ++used;
        if (used <= digits)
            return text;
    }
    return QString::number(value, 'f', 0);
}

void SevenSegmentDisplay::setValue(double value)
{
    value_ = value;
    refresh();
}

void SevenSegmentDisplay::setDecimals(int decimals)
{
    decimals_ = decimals;
    refresh();
}

void SevenSegmentDisplay::setSegmentColor(const QColor& color)
{
    segmentColor_ = color;
    applySegmentColor();
}

void SevenSegmentDisplay::setStale(bool stale)
{
    if (stale == noReading_)
        return;
    noReading_ = stale;
    refresh();
}

QString SevenSegmentDisplay::StaleText(int decimals, int digits)
{
    const int fraction = std::clamp(decimals, 0, digits - 1);
    const QString integer(digits - fraction, QLatin1Char('-'));
    return fraction > 0 ? integer + QLatin1Char('.') + QString(fraction, QLatin1Char('-')) : integer;
}

void SevenSegmentDisplay::applySegmentColor()
{
    // Dimmed segments: the dashes must not look like a live value.
    const QColor color = drawnNoReading_ ? segmentColor_.darker(220) : segmentColor_;
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Light, color.lighter(120));
    pal.setColor(QPalette::Dark, color.darker(300));
    pal.setColor(QPalette::Window, InstrumentPalette::DisplayBackground());
    setPalette(pal);
}

QString SevenSegmentDisplay::text() const
{
    if (noReading_)
        return StaleText(decimals_);
    return redrawDue_ ? Format(value_, decimals_) : text_;
}

void SevenSegmentDisplay::refresh()
{
    redrawDue_ = true;
    if (frameAsked_)
        return;
    frameAsked_ = true;
    DisplayFrame::Request(this, [this] {
        frameAsked_ = false;
        // A hidden display formats nothing; it catches up when it is shown.
        if (isVisible())
            draw();
    });
}

void SevenSegmentDisplay::draw()
{
    if (!redrawDue_)
        return;
    redrawDue_ = false;
    // The dimming comes with the dashes, in the same frame.
    if (drawnNoReading_ != noReading_) {
        drawnNoReading_ = noReading_;
        applySegmentColor();
    }
    const QString text = noReading_ ? StaleText(decimals_) : Format(value_, decimals_);
    if (text == text_)
        return;
    text_ = text;
    display(text_);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, text_);
        QAccessible::updateAccessibility(&event);
    }
}

void SevenSegmentDisplay::showEvent(QShowEvent* event)
{
    QLCDNumber::showEvent(event);
    draw();
}

void SevenSegmentDisplay::changeEvent(QEvent* event)
{
    QLCDNumber::changeEvent(event);
    // A style sheet set on a window or panel above repolishes the readout, which gives it
    // back the palette it had when first polished: the colour of another mode, or the live
    // colour under the dimmed dashes of a silent load. Its own colours are set again.
    if (event->type() == QEvent::StyleChange)
        applySegmentColor();
}

void SevenSegmentDisplay::paintEvent(QPaintEvent* event)
{
    // Drawn before its frame came (a picture taken of the window): the current value.
    draw();
    QPainter painter(this);
    if (!face_.paint(painter, text_, size(), devicePixelRatioF(), palette())) {
        painter.end();
        QLCDNumber::paintEvent(event);
        painter.begin(this);
    }
    const QColor box = palette().color(QPalette::WindowText);
    const int w = width(), h = height();
    painter.fillRect(0, 0, w, 1, box);
    painter.fillRect(0, h - 1, w, 1, box);
    painter.fillRect(0, 1, 1, h - 2, box);
    painter.fillRect(w - 1, 1, 1, h - 2, box);
}
