/*
 * Draws a mode button as a styled push button with a centred caption label laid over it. The look
 * is restyled whenever the active flag, the enabled state or the caption size changes. Each of
 * these paths ends in applyLook, which rebuilds the style sheets of both button and label from
 * those values.
 */
#include "console/ModeButton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

ModeButton::ModeButton(const QString& objectName, const QString& labelName, const QString& caption, QWidget* parent)
    : QPushButton(parent)
    , caption_(new QLabel(caption, this))
{
    setObjectName(objectName);
    setAccessibleName(caption);
    caption_->setObjectName(labelName);
    caption_->setAlignment(Qt::AlignCenter);
    // Presses on the caption pass through to the button underneath, so the whole face stays
    // clickable.
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(caption_);
    setMinimumHeight(40);
    setMinimumWidth(86);
    setFocusPolicy(Qt::StrongFocus);
    // Gives the button its dark face, cursor and caption colour right away, before any mode is
    // set.
    setActiveMode(false);
}

void ModeButton::setActiveMode(bool active)
{
    active_ = active;
    applyLook();
}

void ModeButton::applyLook()
{
    const bool enabled = isEnabled();
    setCursor(active_ || !enabled ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Dimmed while disabled: the lit face keeps its hue, so the load's mode still shows.
    setStyleSheet(active_
        ? QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #4FB3FF,stop:1 #1F6FB8);"
                         "border:2px solid #9AD4FF;border-radius:6px;}"
                         "QPushButton:disabled{background:#2D4E6B;border:2px solid #46698A;}")
        : QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #4A515B,stop:1 #30353D);"
                         "border:1px solid #5C636D;border-radius:6px;}"
                         "QPushButton:hover{border:1px solid #9AD4FF;}"
                         "QPushButton:disabled{background:#2A2E34;border:1px solid #3A3F46;}"));
    // Disabled takes priority over active for the caption colour, so a disabled lit button still
    // gets grey text.
    const QString color = !enabled ? QStringLiteral("#6E747C") : active_ ? QStringLiteral("white") : QStringLiteral("#C9CED6");
    caption_->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:%2px;").arg(color).arg(captionPixels_));
}

void ModeButton::changeEvent(QEvent* event)
{
    // The cursor and the label's colour do not follow the button's :disabled style, so they are
    // recomputed here.
    if (event->type() == QEvent::EnabledChange)
        applyLook();
    QPushButton::changeEvent(event);
}

void ModeButton::setCaptionPixelSize(int pixels)
{
    if (pixels == captionPixels_)
        return;
    captionPixels_ = pixels;
    applyLook();
}

void ModeButton::setFaceMargins(int horizontal, int vertical)
{
    // Relies on the QHBoxLayout installed by the constructor.
    layout()->setContentsMargins(horizontal, vertical, horizontal, vertical);
}
