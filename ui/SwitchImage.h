#pragma once
// A two-position switch as a picture: a toggle lever that points up to its ON caption or
// down to its OFF caption. A press reports the mouse button; what a press does (and
// which buttons count) is the owner's decision.

#include <QWidget>

class QLabel;

class SwitchImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
public:
    explicit SwitchImage(QWidget* parent = nullptr);

    bool isOn() const { return on_; }
    // Shows the ON or OFF position (SetImageControlState); emits nothing.
    void setOn(bool on);

    void setCaptions(const QString& onCaption, const QString& offCaption);
    // The captions' font size in pixels; 0 keeps the inherited size.
    void setCaptionPixelSize(int pixels);
    QLabel* onLabel() const { return onLabel_; }
    QLabel* offLabel() const { return offLabel_; }
    // The lever itself (the part that takes the clicks).
    QWidget* lever() const;

    // Presses the switch as the left mouse button would (keyboard and assistive tools).
    void press();

signals:
    void pressed(Qt::MouseButton button);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Lever;
    bool on_ = false;
    int captionPixels_ = 0;
    QLabel* onLabel_;
    QLabel* offLabel_;
    Lever* lever_;
};
