#pragma once
// A rotary set-value knob holding a double between 0 and a maximum. The operator turns it
// by dragging around its centre, with the arrow keys, Page Up/Down and the mouse wheel;
// each way has its own step. When the operator has finished a change (released the
// mouse after a drag, released a key, or paused the wheel) the knob emits
// positionChangeFinished. A position set by the program never emits it: the program
// decides itself whether the value goes anywhere.

#include <QColor>
#include <QTimer>
#include <QWidget>

class Knob : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double position READ position WRITE setPosition NOTIFY positionChanged)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
public:
    explicit Knob(QWidget* parent = nullptr);

    double position() const { return position_; }
    // Sets the position from the program (clamped to 0..maximum); emits positionChanged
    // only, never positionChangeFinished.
    void setPosition(double value);

    double maximum() const { return maximum_; }
    // Also clamps the current position into the new range.
    void setMaximum(double maximum);

    double keyStep() const { return keyStep_; }
    double pageStep() const { return pageStep_; }
    double wheelStep() const { return wheelStep_; }
    void setKeyStep(double step) { keyStep_ = step; }
    void setPageStep(double step) { pageStep_ = step; }
    void setWheelStep(double step) { wheelStep_ = step; }

    QString unit() const { return unit_; }
    void setUnit(const QString& unit);
    int decimals() const { return decimals_; }
    void setDecimals(int decimals);
    void setAccentColor(const QColor& color);

    // The position as the knob shows it: fixed decimals, a blank and the unit.
    QString positionText() const;

    // Sets the position as an operator action (used by assistive technology): clamps,
    // then emits positionChangeFinished if the value changed.
    void setPositionByOperator(double value);

    // Quiet time after the last wheel notch before a wheel change counts as finished.
    static constexpr int WheelSettleMs = 150;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void positionChanged(double position);
    void positionChangeFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Applies a change and reports whether the stored value moved.
    bool moveTo(double value);
    double angleAt(const QPointF& point) const;
    QRectF dialRect() const;
    void finishIfChangedSince(double startValue);

    double position_ = 0;
    double maximum_ = 0;
    double keyStep_ = 0.005;
    double pageStep_ = 0.5;
    double wheelStep_ = 0.005;
    QString unit_;
    int decimals_ = 4;
    QColor accent_;

    bool dragging_ = false;
    double dragLastAngle_ = 0;
    double dragStartValue_ = 0;

    bool keyChangePending_ = false;
    double keyStartValue_ = 0;

    QTimer wheelSettle_;
    bool wheelChangePending_ = false;
    double wheelStartValue_ = 0;
    int wheelRemainder_ = 0;   // eighths of a degree not yet turned into a notch
};
