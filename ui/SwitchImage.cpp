/*
 * Stacks the ON caption, a painted lever and the OFF caption in a vertical layout. Mouse presses
 * on the lever, and Space, Return or Enter on the switch, emit pressed only while the switch is
 * enabled. The position changes only through setOn, which restyles both captions, repaints the
 * lever and announces an actual change to accessibility.
 */
#include "ui/SwitchImage.h"

#include "ui/AccessibleInstruments.h"
#include "ui/InstrumentPalette.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <QVBoxLayout>

// The lever keeps no state of its own and paints from its owner on every paint, so the owner must
// call update on it whenever on_, the enabled state or the focus changes.
class SwitchImage::Lever : public QWidget {
public:
    explicit Lever(SwitchImage* owner)
        : QWidget(owner)
        , owner_(owner)
    {
        setCursor(Qt::PointingHandCursor);
        setFixedSize(44, 54);
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Accepting the press even when disabled keeps it from passing on to the parent.
        event->accept();
        if (owner_->isEnabled())
            emit owner_->pressed(event->button());
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool on = owner_->isOn();
        const bool enabled = owner_->isEnabled();
        const QRectF plate = QRectF(rect()).adjusted(2, 2, -2, -2);
        // Mounting plate.
        p.setPen(QPen(QColor(0x10, 0x12, 0x16), 1.5));
        p.setBrush(QColor(0x3B, 0x41, 0x4A));
        p.drawRoundedRect(plate, 6, 6);
        // Slot with the position colour: green when on, dark red when off.
        const QRectF slot(plate.center().x() - 7, plate.top() + 6, 14, plate.height() - 12);
        QColor slotColor = on ? QColor(0x1F, 0xB8, 0x4A) : QColor(0x7A, 0x22, 0x22);
        if (!enabled)
            slotColor = slotColor.darker(200);
        p.setBrush(slotColor);
        p.drawRoundedRect(slot, 6, 6);
        // Lever knob at the top (on) or bottom (off) of the slot.
        // A lever made small for a small window gets a smaller knob.
        const double knobR = std::clamp(slot.height() / 2.0, 3.0, 9.0);
        const QPointF knobCentre(slot.center().x(), on ? slot.top() + knobR : slot.bottom() - knobR);
        QRadialGradient g(knobCentre - QPointF(3, 3), knobR * 1.8);
        g.setColorAt(0, enabled ? QColor(0xF2, 0xF4, 0xF7) : QColor(0x90, 0x90, 0x90));
        g.setColorAt(1, QColor(0x70, 0x76, 0x80));
        p.setBrush(g);
        p.drawEllipse(knobCentre, knobR, knobR);
        // Focus belongs to the SwitchImage, not the lever, so the dotted ring drawn here shows the
        // owner's focus.
        if (owner_->hasFocus()) {
            p.setPen(QPen(InstrumentPalette::PanelText(), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
        }
    }

private:
    SwitchImage* owner_;
};

SwitchImage::SwitchImage(QWidget* parent)
    : QWidget(parent)
    , onLabel_(new QLabel(this))
    , offLabel_(new QLabel(this))
    , lever_(new Lever(this))
{
    InstallInstrumentAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (QLabel* label : {onLabel_, offLabel_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(false);
    }
    layout->addWidget(onLabel_, 0, Qt::AlignHCenter);
    layout->addWidget(lever_, 0, Qt::AlignHCenter);
    layout->addWidget(offLabel_, 0, Qt::AlignHCenter);
    setOn(false);
}

void SwitchImage::setCaptionPixelSize(int pixels)
{
    if (pixels == captionPixels_)
        return;
    // The size must be stored before setOn runs, because setOn builds both captions' style sheets
    // from captionPixels_.
    captionPixels_ = pixels;
    const bool on = on_;
    on_ = !on;
    setOn(on);
}

void SwitchImage::setOn(bool on)
{
    const bool changed = on_ != on;
    on_ = on;
    // The caption of the active position is bright, the other one dimmed.
    const QString size = captionPixels_ > 0 ? QStringLiteral("font-size:%1px;").arg(captionPixels_) : QString();
    const QString bright = QStringLiteral("color:#F2F4F7;font-weight:bold;") + size;
    const QString dim = QStringLiteral("color:#7D848E;") + size;
    onLabel_->setStyleSheet(on_ ? bright : dim);
    offLabel_->setStyleSheet(on_ ? dim : bright);
    lever_->update();
    // Only a real change of position is announced, so the constructor's setOn(false) on the
    // default false state announces nothing.
    if (changed && QAccessible::isActive()) {
        QAccessible::State state;
        state.checked = true;
        QAccessibleStateChangeEvent event(this, state);
        QAccessible::updateAccessibility(&event);
    }
}

void SwitchImage::setCaptions(const QString& onCaption, const QString& offCaption)
{
    onLabel_->setText(onCaption);
    offLabel_->setText(offCaption);
    setAccessibleDescription(onCaption + QStringLiteral(" / ") + offCaption);
}

void SwitchImage::press()
{
    if (isEnabled())
        emit pressed(Qt::LeftButton);
}

void SwitchImage::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        press();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SwitchImage::changeEvent(QEvent* event)
{
    // A disabled lever darkens its slot and greys its knob, so it must repaint when the enabled
    // state changes.
    if (event->type() == QEvent::EnabledChange)
        lever_->update();
    QWidget::changeEvent(event);
}

QWidget* SwitchImage::lever() const
{
    return lever_;
}
