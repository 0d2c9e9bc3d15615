#include "ui/Knob.h"

#include "ui/AccessibleInstruments.h"
#include "ui/InstrumentPalette.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <utility>
#include <QtMath>
#include <algorithm>
#include <cmath>

namespace {
// The scale sweeps 270 degrees: zero at the lower left (225 degrees, counted
// counter-clockwise from 3 o'clock), maximum at the lower right (-45 degrees).
constexpr double StartAngle = 225.0;
constexpr double Sweep = 270.0;

// Steps are decimal fractions such as 0.005; rounding to a millionth keeps repeated steps
// from drifting to 12.499999999.
double Tidy(double value)
{
    return std::round(value * 1e6) / 1e6;
}
} // namespace

Knob::Knob(QWidget* parent)
    : QWidget(parent)
    , accent_(InstrumentPalette::Current())
{
    InstallInstrumentAccessibility();
    // Turning the wheel over the knob takes the focus too, so that leaving the knob
    // finishes a wheel change as it finishes a key change.
    setFocusPolicy(Qt::WheelFocus);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    wheelSettle_.setSingleShot(true);
    wheelSettle_.setInterval(WheelSettleMs);
    connect(&wheelSettle_, &QTimer::timeout, this, [this] {
        if (!wheelChangePending_)
            return;
        wheelChangePending_ = false;
        finishIfChangedSince(wheelStartValue_);
    });
}

void Knob::setPosition(double value)
{
    moveTo(value);
}

void Knob::setMaximum(double maximum)
{
    maximum_ = std::max(0.0, maximum);
    moveTo(position_);
    update();
}

void Knob::setUnit(const QString& unit)
{
    if (unit_ == unit)
        return;
    unit_ = unit;
    update();
}

void Knob::setDecimals(int decimals)
{
    decimals_ = std::clamp(decimals, 0, 9);
    update();
}

void Knob::setAccentColor(const QColor& color)
{
    accent_ = color;
    update();
}

QString Knob::positionText() const
{
    QString text = QString::number(position_, 'f', decimals_);
    if (!unit_.isEmpty())
        text += QLatin1Char(' ') + unit_;
    return text;
}

void Knob::setPositionByOperator(double value)
{
    const double before = position_;
    moveTo(value);
    finishIfChangedSince(before);
}

bool Knob::moveTo(double value)
{
    if (!std::isfinite(value))
        value = 0;
    const double clamped = std::clamp(Tidy(value), 0.0, maximum_);
    if (clamped == position_)
        return false;
    position_ = clamped;
    update();
    emit positionChanged(position_);
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, position_);
        QAccessible::updateAccessibility(&event);
    }
    return true;
}

void Knob::finishIfChangedSince(double startValue)
{
    if (position_ != startValue)
        emit positionChangeFinished();
}

QRectF Knob::dialRect() const
{
    const double textHeight = fontMetrics().height() * 1.6;
    const double side = std::max(10.0, std::min<double>(width(), height() - textHeight) - 8.0);
    return QRectF((width() - side) / 2.0, 4.0, side, side);
}

double Knob::angleAt(const QPointF& point) const
{
    const QPointF centre = dialRect().center();
    return qRadiansToDegrees(std::atan2(-(point.y() - centre.y()), point.x() - centre.x()));
}

void Knob::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    dragging_ = true;
    dragLastAngle_ = angleAt(event->position());
    dragStartValue_ = position_;
    event->accept();
}

void Knob::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return;
    const double angle = angleAt(event->position());
    double delta = angle - dragLastAngle_;
    if (delta > 180)
        delta -= 360;
    if (delta < -180)
        delta += 360;
    dragLastAngle_ = angle;
    // Turning clockwise (the screen angle decreases) raises the value, like a real knob;
    // a full sweep of the scale spans 0..maximum.
    moveTo(position_ - delta * maximum_ / Sweep);
    event->accept();
}

void Knob::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_ || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    finishIfChangedSince(dragStartValue_);
    event->accept();
}

void Knob::keyPressEvent(QKeyEvent* event)
{
    double step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right: step = keyStep_; break;
    case Qt::Key_Down:
    case Qt::Key_Left: step = -keyStep_; break;
    case Qt::Key_PageUp: step = pageStep_; break;
    case Qt::Key_PageDown: step = -pageStep_; break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (!keyChangePending_) {
        keyChangePending_ = true;
        keyStartValue_ = position_;
    }
    moveTo(position_ + step);
    event->accept();
}

void Knob::keyReleaseEvent(QKeyEvent* event)
{
    // A held key repeats press/release pairs flagged as auto-repeat; the change is
    // finished when the key is really let go.
    if (event->isAutoRepeat() || !keyChangePending_) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down: case Qt::Key_Left:
    case Qt::Key_PageUp: case Qt::Key_PageDown:
        keyChangePending_ = false;
        finishIfChangedSince(keyStartValue_);
        event->accept();
        return;
    default:
        QWidget::keyReleaseEvent(event);
    }
}

void Knob::wheelEvent(QWheelEvent* event)
{
    // One notch is 120 eighths of a degree; touchpads deliver smaller parts.
    wheelRemainder_ += event->angleDelta().y();
    const int notches = wheelRemainder_ / 120;
    wheelRemainder_ -= notches * 120;
    if (notches != 0) {
        // The wheel takes the focus (whatever delivered the event), so that the focus
        // leaving the knob finishes the change.
        if (!hasFocus() && isEnabled())
            setFocus(Qt::MouseFocusReason);
        if (!wheelChangePending_) {
            wheelChangePending_ = true;
            wheelStartValue_ = position_;
        }
        moveTo(position_ + notches * wheelStep_);
        // Finish once the wheel rests, so that one spin is one change for whoever
        // listens (the set value is written to the load once, with its final value).
        wheelSettle_.start();
    }
    event->accept();
}

void Knob::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void Knob::focusOutEvent(QFocusEvent* event)
{
    // A key or wheel change still open when the focus leaves is finished now (closing
    // the window moves the focus away so that the last change still reaches the load).
    const bool keyPending = std::exchange(keyChangePending_, false);
    const bool wheelPending = std::exchange(wheelChangePending_, false);
    wheelSettle_.stop();
    if ((keyPending && position_ != keyStartValue_) || (wheelPending && position_ != wheelStartValue_))
        emit positionChangeFinished();
    update();
    QWidget::focusOutEvent(event);
}

QSize Knob::sizeHint() const
{
    return {190, 220};
}

QSize Knob::minimumSizeHint() const
{
    return {110, 130};
}

void Knob::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF dial = dialRect();
    const QPointF c = dial.center();
    const double r = dial.width() / 2.0;
    const double fraction = maximum_ > 0 ? position_ / maximum_ : 0.0;

    // Scale: background arc, value arc in the accent colour, tick marks.
    const QRectF arcRect = dial.adjusted(r * 0.06, r * 0.06, -r * 0.06, -r * 0.06);
    QPen arcPen(QColor(0x45, 0x4B, 0x55), std::max(3.0, r * 0.08), Qt::SolidLine, Qt::FlatCap);
    p.setPen(arcPen);
    p.drawArc(arcRect, int(StartAngle * 16), int(-Sweep * 16));
    arcPen.setColor(isEnabled() ? accent_ : accent_.darker(250));
    p.setPen(arcPen);
    p.drawArc(arcRect, int(StartAngle * 16), int(-Sweep * fraction * 16));

    p.setPen(QPen(InstrumentPalette::PanelText(), 1.2));
    for (int i = 0; i <= 10; ++i) {
        const double a = qDegreesToRadians(StartAngle - Sweep * i / 10.0);
        const double inner = r * (i % 5 == 0 ? 0.70 : 0.76);
        const double outer = r * 0.82;
        p.drawLine(QPointF(c.x() + inner * std::cos(a), c.y() - inner * std::sin(a)),
                   QPointF(c.x() + outer * std::cos(a), c.y() - outer * std::sin(a)));
    }

    // Body with a soft highlight and a pointer.
    const double bodyR = r * 0.62;
    QRadialGradient body(c - QPointF(bodyR * 0.3, bodyR * 0.3), bodyR * 1.4);
    body.setColorAt(0, QColor(0x8A, 0x90, 0x99));
    body.setColorAt(0.6, QColor(0x4A, 0x50, 0x58));
    body.setColorAt(1, QColor(0x24, 0x28, 0x2E));
    p.setPen(QPen(QColor(0x12, 0x14, 0x18), 2));
    p.setBrush(body);
    p.drawEllipse(c, bodyR, bodyR);

    const double a = qDegreesToRadians(StartAngle - Sweep * fraction);
    const QPointF tip(c.x() + bodyR * 0.85 * std::cos(a), c.y() - bodyR * 0.85 * std::sin(a));
    const QPointF base(c.x() + bodyR * 0.35 * std::cos(a), c.y() - bodyR * 0.35 * std::sin(a));
    p.setPen(QPen(isEnabled() ? QColor(Qt::white) : QColor(0x80, 0x80, 0x80), std::max(2.5, r * 0.06), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(base, tip);

    if (hasFocus()) {
        p.setPen(QPen(accent_, 1.5, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r * 0.97, r * 0.97);
    }

    // Position text under the dial.
    QFont f = font();
    f.setBold(true);
    f.setPointSizeF(std::max(9.0, font().pointSizeF() * 1.25));
    p.setFont(f);
    p.setPen(isEnabled() ? InstrumentPalette::PanelText() : QColor(0x80, 0x80, 0x80));
    const QRectF textRect(0, dial.bottom() - r * 0.12, width(), height() - dial.bottom() + r * 0.12);
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignVCenter, positionText());
}
