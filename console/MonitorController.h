#pragma once
// Live readouts and the two monitor plots: every decoded reading goes to the four
// readouts and the mode's actual-value display; readings the link lets through its
// CurveTrackRate throttle become plot samples; the first reply after an outage breaks
// the curves; "Clear Data" empties both plots (and the chart window, through a signal).
// Readings that stop while the link looks fine (a routine holding the line) make the
// readouts stale and break the curves as an outage does, so the plot shows a gap, not
// a ramp across the silence.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>

class ConsoleView;
class ModeController;

class MonitorController : public QObject {
    Q_OBJECT
public:
    MonitorController(ConsoleView& view, ModeController& modes, QObject* parent = nullptr);

    // The four readouts and the mode's reading, from LoadStatus (a valid reading: the
    // readouts look live again).
    void ShowReadings();
    // No valid reading arrives (link down, invalid readings): the readouts show dashes
    // until the next valid reading.
    void ShowReadingsLost();
    // One sample on every channel of both plots, at each plot's elapsed time.
    void AddPlotSample();
    // A gap on the channels that already hold points, at iPlotCurrent's elapsed time.
    void AddOutageGap();
    // CurveLineWidth on every monitor channel (and, through the signal, other plots).
    void SetCurveLineWidth();
    // Empties both plots, resets their statistics and restarts their time at 0.
    void ResetMonitorPlotData();

    // The chart window: "Display Plot" and the double click call this with 0 for the
    // current plot and 1 for the voltage/resistance/power plot. Until it is set, the
    // plots have no "Display Plot" item.
    void SetChartWindowHandler(std::function<void(int displayPlotKind)> handler);

    // How long readings may be missing before the readouts go stale.
    static constexpr int StaleAfterMs = 2000;
    bool ReadingsStale() const { return stale_; }

signals:
    // The same sample for the chart window: current, voltage, resistance, power.
    void chartSampleDue(double current, double voltage, double resistance, double power);
    // The outage gap for the chart window, at this X (seconds of iPlotCurrent).
    void chartOutageGap(double x);
    // The chart window's plot is to be cleared together with the monitor plots.
    void chartResetRequested();
    void curveLineWidthChanged(int width);

private:
    // No reading for StaleAfterMs while connected: dashes and a gap, once.
    void CheckReadingsFresh();

    ConsoleView& view_;
    ModeController& modes_;
    QTimer freshnessCheck_;
    QElapsedTimer sinceReading_;   // valid from the first reading on
    bool stale_ = false;
};
