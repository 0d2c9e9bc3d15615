/*
 * Draws a captioned indicator lamp whose repaints are paced by DisplayFrame. setLit stores the new
 * state at once and tells assistive technology straight away, but asks for at most one repaint per
 * frame; paintEvent then draws whatever lit_ holds when that frame comes.
 */
#include "ui/Lamp.h"

#include "ui/AccessibleInstruments.h"
#include "ui/DisplayFrame.h"
#include "ui/InstrumentPalette.h"

#include <QAccessible>
#include <QPainter>

Lamp::Lamp(const QString& caption, QWidget* parent)
    : QWidget(parent)
    , caption_(caption)
    , onColor_(InstrumentPalette::LampOn())
{
    InstallInstrumentAccessibility();
    setAccessibleName(caption);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Lamp::setLit(bool lit)
{
    if (lit_ == lit)
        return;
    lit_ = lit;
    // frameAsked_ keeps this lamp to one request per frame, as Request expects. The callback
    // clears the flag before repainting, so the next change asks again; passing this as owner
    // skips the repaint if the lamp is destroyed first.
    if (!frameAsked_) {
        frameAsked_ = true;
        DisplayFrame::Request(this, [this] {
            frameAsked_ = false;
            update();
        });
    }
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void Lamp::setCaption(const QString& caption)
{
    caption_ = caption;
    if (accessibleName().isEmpty())
        setAccessibleName(caption);
    // The width in sizeHint depends on the caption, so the layout must ask again.
    updateGeometry();
    update();
}

void Lamp::setOnColor(const QColor& color)
{
    onColor_ = color;
    update();
}

// Example: a font 16 pixels high and a caption 30 pixels wide give max(48, 44) by 26.
QSize Lamp::sizeHint() const
{
    const QFontMetrics fm(font());
    // Never narrower than about three lines of the font high, so a small font makes a small lamp.
    return {std::max(fm.height() * 3, fm.horizontalAdvance(caption_) + 14), fm.height() + 10};
}

QSize Lamp::minimumSizeHint() const
{
    return sizeHint();
}

void Lamp::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QColor fill = lit_ ? onColor_ : InstrumentPalette::LampOff();
    // A lit lamp fades from 30% lighter at the top to its colour at the bottom; an unlit one is
    // flat.
    if (lit_) {
        QLinearGradient glow(r.topLeft(), r.bottomLeft());
        glow.setColorAt(0, fill.lighter(130));
        glow.setColorAt(1, fill);
        p.setBrush(glow);
    } else {
        p.setBrush(fill);
    }
    p.setPen(QPen(QColor(0x10, 0x12, 0x16), 1.5));
    p.drawRoundedRect(r, 3, 3);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    // Dark text on a lit lamp, light grey on a dark one: readable in both states.
    p.setPen(lit_ ? QColor(0x10, 0x10, 0x10) : QColor(0xA8, 0xAE, 0xB6));
    p.drawText(r, Qt::AlignCenter, caption_);
}
