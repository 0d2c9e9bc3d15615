#pragma once
// The battery plot: voltage (left axis) and current (right axis) against the discharged
// capacity, with the plot tool strip above it. While it tracks its data the axes follow
// the rescale rule after every point: X from 0 to the largest capacity, the voltage axis
// from −5 % to +110 % and the current axis from −5 % to +115 % of their largest values.
// An operator's zoom or scroll stops tracking until Resume. Points may arrive at any
// rate; the plot redraws at its own pace. Each channel is a CurveChannel (a ring of a
// million points in one graph that breaks at empty points). The drawing is the
// canvas() of a PlotHost.

#include "ui/PlotHost.h"

#include <memory>

#include <QTimer>

class CurveChannel;
class PlotToolStrip;
class QCPAxis;
class QCPTextElement;

// The axis ranges of the rescale rule for the largest X of the voltage channel and the
// largest Y of each channel (null and empty points do not count).
struct BatteryPlotRanges {
    double xMin = 0, xSpan = 100;
    double vMin = -2, vSpan = 155;
    double cMin = -1, cSpan = 32;
};
BatteryPlotRanges RescaleRanges(double largestX, double largestV, double largestC);

class BatteryPlot : public PlotHost {
    Q_OBJECT
public:
    static constexpr int RedrawIntervalMs = 100;
    static constexpr int VoltageChannel = 0;   // Channel V
    static constexpr int CurrentChannel = 1;   // Channel C

    explicit BatteryPlot(QWidget* parent = nullptr);
    ~BatteryPlot() override;

    PlotToolStrip* toolStrip() const { return strip_; }
    QCPAxis* voltageAxis() const;
    QCPAxis* currentAxis() const;

    void addReading(double capacityAh, double voltage, double current);
    void clearChannels();
    // A new run: empty channels, the X axis from 0, tracking.
    void restart();
    int pointCount() const;
    const CurveChannel& channel(int index) const;
    // Applies the rescale rule to the data held (after Open, Resume and every point while
    // tracking).
    void rescale();
    bool isTracking() const { return tracking_; }
    void resumeTracking();
    void setCurveLineWidth(int width);

    // A click on channel 0 or 1 puts cursors 1 and 3 on Channel V or Channel C.
    void iPlotBatteryClickChannel(int index);
    // The X axis never starts below 0 once the mouse moves over the plot.
    void iPlotBatteryMouseMove();

    void retranslate();
    void redrawNow();

protected:
    void changeEvent(QEvent* event) override;

private:
    void recomputeLargest();
    void scheduleRedraw();

    std::unique_ptr<CurveChannel> voltage_;
    std::unique_ptr<CurveChannel> current_;
    PlotToolStrip* strip_ = nullptr;
    QCPTextElement* title_ = nullptr;
    QCPTextElement* legendTitle_ = nullptr;
    double largestX_ = 0, largestV_ = 0, largestC_ = 0;
    bool haveData_ = false;
    bool tracking_ = true;
    QTimer redrawTimer_;
};
