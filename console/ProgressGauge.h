#pragma once
// The main window's progress gauge shared by the LIST program run, the quick scan and the
// automatic test: a bar from 0 to 100 showing the percentage after the text "Running  ".
// Beside it, "Input is OFF" while the load's input is off: a run then changes set values
// with no current flowing, which the percentage alone does not tell.

#include <QFrame>

class QLabel;
class QProgressBar;

class ProgressGauge : public QFrame {
    Q_OBJECT
public:
    explicit ProgressGauge(QWidget* parent = nullptr);
    // Shows or hides the gauge and sets it to the fraction, rounded to a whole percent.
    void SetProgress(bool visible, double fraction);
    int Percent() const;
    // The percentage a fraction shows: whole part of fraction × 100 + 0.5, held in 0 … 100.
    static int PercentOf(double fraction);
    // Shows "Input is OFF" beside the bar while `off`.
    void SetInputOff(bool off);

protected:
    void changeEvent(QEvent* event) override;

private:
    QProgressBar* bar_ = nullptr;
    QLabel* inputOff_ = nullptr;
};
