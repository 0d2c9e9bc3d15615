#include "console/ModeButton.h"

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
    caption_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(caption_);
    setMinimumHeight(40);
    setMinimumWidth(86);
    setFocusPolicy(Qt::StrongFocus);
    setActiveMode(false);
}

void ModeButton::setActiveMode(bool active)
{
    active_ = active;
    setCursor(active ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setStyleSheet(active
        ? QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #4FB3FF,stop:1 #1F6FB8);"
                         "border:2px solid #9AD4FF;border-radius:6px;}")
        : QStringLiteral("QPushButton{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #4A515B,stop:1 #30353D);"
                         "border:1px solid #5C636D;border-radius:6px;}"
                         "QPushButton:hover{border:1px solid #9AD4FF;}"));
    caption_->setStyleSheet(QStringLiteral("color:%1;font-weight:bold;font-size:%2px;")
                                .arg(active ? QStringLiteral("white") : QStringLiteral("#C9CED6"))
                                .arg(captionPixels_));
}

void ModeButton::setCaptionPixelSize(int pixels)
{
    if (pixels == captionPixels_)
        return;
    captionPixels_ = pixels;
    setActiveMode(active_);
}

void ModeButton::setFaceMargins(int horizontal, int vertical)
{
    layout()->setContentsMargins(horizontal, vertical, horizontal, vertical);
}
