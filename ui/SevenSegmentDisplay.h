#pragma once
// A seven-segment readout of nine digits with a fixed number of decimals, lit in the
// colour of the quantity it shows on a dark face. A value too wide for nine digits
// gives up decimals rather than vanishing. A new value is drawn at the next display
// frame (DisplayFrame), and its text is formatted then, not for every value set.

#include "ui/SevenSegmentFace.h"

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

    // A readout with no valid reading behind it (the load stopped answering) shows
    // dashes in place of its digits, dimmed, until a value is marked fresh again; the
    // value kept meanwhile comes back with setStale(false). Drawn at the next frame.
    void setStale(bool stale);
    bool isStale() const { return noReading_; }
    // The dashes a stale display shows for `decimals`, e.g. "----.----".
    static QString StaleText(int decimals, int digits = Digits);

    // The text of the current value, e.g. "12.5000" (what the next frame draws).
    QString text() const;

    // Formats a value for a display of `digits` digits: `decimals` decimals unless the
    // integer part needs their room.
    static QString Format(double value, int decimals, int digits = Digits);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Asks for the next frame once, however often the value changes before it.
    void refresh();
    // Formats the current value and hands the digits to the display when they changed.
    void draw();

    void applySegmentColor();

    double value_ = 0;
    QColor segmentColor_;
    bool noReading_ = false;
    bool drawnNoReading_ = false;   // the look on show (dimmed or not)
    int decimals_ = 4;
    QString text_;          // the digits handed to the display last
    bool redrawDue_ = false;    // value or decimals changed since then
    bool frameAsked_ = false;
    SevenSegmentFace face_{Digits};   // draws the digits from pictures of each glyph
};
