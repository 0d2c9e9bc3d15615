#pragma once
// A seven-segment readout of nine digits with a fixed number of decimals, lit in the
// colour of the quantity it shows on a dark face. A value too wide for nine digits
// gives up decimals rather than vanishing.

#include <QLCDNumber>

class SevenSegmentDisplay : public QLCDNumber {
    Q_OBJECT
public:
    explicit SevenSegmentDisplay(QWidget* parent = nullptr);

    static constexpr int Digits = 9;

    double value() const { return value_; }
    void setValue(double value);

    int decimals() const { return decimals_; }
    void setDecimals(int decimals);   // redraws the current value with the new precision

    void setSegmentColor(const QColor& color);

    // The text the display shows, e.g. "12.5000".
    QString text() const { return text_; }

    // Formats a value for a display of `digits` digits: `decimals` decimals unless the
    // integer part needs their room.
    static QString Format(double value, int decimals, int digits = Digits);

private:
    void refresh();

    double value_ = 0;
    int decimals_ = 4;
    QString text_;
};
