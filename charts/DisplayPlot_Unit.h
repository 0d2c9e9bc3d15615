#pragma once
// The chart window: the console's curves enlarged. Created once when the program
// starts and kept; it collects every monitor sample whether it is shown or not, so it
// always holds the history the monitor plots hold. Opened modally from either monitor
// plot (DisplayPlotKind says which); closing only hides it.

#include "charts/DisplayPlotView.h"

#include <QDialog>
#include <QRect>
#include <functional>

class ChartPlot;
class PlotToolStrip;
class QCheckBox;
class QFrame;
class QPushButton;
class ProportionalLayout;

class TDisplayPlotForm : public QDialog {
    Q_OBJECT
public:
    explicit TDisplayPlotForm(QWidget* parent = nullptr);

    // The monitor samples: current, voltage, resistance, power at the chart's "now".
    void AddSample(double current, double voltage, double resistance, double power);
    // An outage: an empty point at x on the channels that already hold points.
    void AddOutageGap(double x);
    // Empties every channel (the main window's ResetMonitorPlotData calls this).
    void ResetPlotData();
    void SetCurveLineWidth(int width);
    // The clock of the chart's X: seconds on the monitor plots' time axis.
    void SetElapsedSource(std::function<double()> seconds);

    // Clear in this window clears the monitor plots too: it calls this handler, which
    // clears them and, through ResetPlotData, this plot. Without one it clears itself.
    void SetResetMonitorPlotDataHandler(std::function<void()> handler) { resetAll_ = std::move(handler); }

    // Sets DisplayPlotKind and shows the window modally.
    void ShowPlot(int displayPlotKind);

    void ChangeLanguage(quint8 language);

    ChartPlot* iPlotPower = nullptr;
    QCheckBox* CheckRadioBoxCurveVoltage = nullptr;
    QCheckBox* CheckRadioBoxCurveResistance = nullptr;
    QCheckBox* CheckRadioBoxCurvePower = nullptr;
    QPushButton* ButtonCancel = nullptr;
    // The plot tool strip above the plot: cursors 1 to 3 are its cursor(0) to cursor(2).
    PlotToolStrip* ToolStrip = nullptr;
    // The channel cursor `index` (0..2) is attached to.
    int CursorChannel(int index) const;
    // The plot's data area (inside its axes and tick labels) in this window's
    // coordinates; empty until the plot has laid itself out.
    QRect DataAreaInWindow() const;

    // The tool strip's Clear: ResetMonitorPlotData of the main window.
    void ClearAllData();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Closing resumes tracking (the window is only hidden and shown again).
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void FormShow();
    void iPlotPowerClickChannel(int index);
    void CurveCheckBoxClick(int channel, bool ticked);
    void PlaceCheckBoxes();
    void BuildToolStrip();
    void AttachCursor(int index, int channel);
    QString Text(const char* source) const;

    ProportionalLayout* layout_ = nullptr;
    QFrame* PanelCancel = nullptr;
    quint8 language_ = 1;
    // The data area the check boxes were last placed for.
    QRect checkBoxesPlacedFor_;
    std::function<void()> resetAll_;
};
