#pragma once
// One of the four operating-mode buttons of the console: a button face with its caption
// label ("CV Mode" ...) on top. The active mode's button is lit and shows the arrow
// cursor; the others are dark and show the hand cursor. Clicks on the caption reach the
// button. Disabled (a run or a script holds the load), the face and caption are dimmed.

#include <QPushButton>

class QLabel;

class ModeButton : public QPushButton {
    Q_OBJECT
public:
    ModeButton(const QString& objectName, const QString& labelName, const QString& caption, QWidget* parent = nullptr);

    QLabel* captionLabel() const { return caption_; }
    bool isActiveMode() const { return active_; }
    // Shows the lit (ON) or dark (OFF) face.
    void setActiveMode(bool active);
    // The caption's font size in pixels (14 by default); small windows shrink it.
    void setCaptionPixelSize(int pixels);
    // Inner margins of the face around the caption.
    void setFaceMargins(int horizontal, int vertical);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyLook();

    QLabel* caption_;
    bool active_ = false;
    int captionPixels_ = 14;
};
