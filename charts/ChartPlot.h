#pragma once
// The chart window's plot: current, voltage, resistance and power over time, each on a
// Y axis of its own, with a legend of value, maximum, minimum and mean. The plot tool
// strip adds cursors, zoom and files (ChartChannelAccess lets it reach the channels).
// Every channel is a CurveChannel: a ring of at most MaxPointsPerChannel points in one
// graph that breaks its line at empty points, so gaps cost neither graphs nor memory.
// Points appended from a plot data file form a block of their own, drawn after the
// existing ones in their own order. Samples arrive at any rate; the plot redraws at its
// own pace, and only while it is shown.

#include "ui/CurveChannel.h"
#include "ui/OpaquePlot.h"

#include <QTimer>
#include <array>
#include <memory>
#include <functional>

class ChartPlot : public OpaquePlot {
    Q_OBJECT
public:
    static constexpr int MaxPointsPerChannel = 1'000'000;
    static constexpr double TrackSpan = 100.0;   // seconds shown while tracking
    static constexpr int RedrawIntervalMs = 40;
    enum ChannelIndex { ChannelC = 0, ChannelV = 1, ChannelR = 2, ChannelP = 3, ChannelCount = 4 };

    struct ChannelStats {
        qint64 count = 0;   // finite values since the last clear
        double last = 0;
        double min = 0;
        double max = 0;
        double mean = 0;
    };

    explicit ChartPlot(QWidget* parent = nullptr);

    // Where "now" comes from, in seconds; the main window hands in the monitor plots'
    // clock so that one moment has one X on every plot.
    void setElapsedSource(std::function<double()> seconds);
    double elapsedSeconds() const;

    // Data.
    void addSamples(double current, double voltage, double resistance, double power);
    void addPoint(int channel, double x, double y);   // a NaN y is an empty point
    void addGap(int channel, double x);
    // Starts a block of points that is drawn after what the channels already hold (a
    // file opened into the plot); live points after it start a block of their own.
    void beginAppendedBlock();
    int pointCount(int channel) const;
    int segmentCount(int channel) const;
    // The store of a channel (points, gaps, blocks, running figures).
    const CurveChannel& channel(int channel) const { return *channels_.at(channel).curve; }
    ChannelStats stats(int channel) const;
    // The point of the channel whose X is nearest to x; false when there is none or it
    // is empty.
    bool pointNear(int channel, double x, double* px, double* py) const;
    // Every point of a channel in its order, empty points included (a copy).
    QVector<QCPGraphData> channelPoints(int channel) const;
    // Deletes every point and resets the statistics.
    void clearData();

    // Look.
    QCPAxis* valueAxis(int channel) const { return valueAxes_.at(channel); }
    void setChannelVisible(int channel, bool visible);
    bool isChannelVisible(int channel) const { return channels_.at(channel).visible; }
    void setValueAxisVisible(int channel, bool visible);
    bool isValueAxisVisible(int channel) const { return axisShown_.at(channel); }
    void setAxisTitle(int channel, const QString& title);
    QString axisTitle(int channel) const { return axisTitles_.at(channel); }
    // The data area's grid follows this channel's axis.
    void setGridChannel(int channel);
    int gridChannel() const { return gridChannel_; }
    void setPlotTitle(const QString& title);
    QString plotTitle() const;
    void setChannelTitle(int channel, const QString& title);
    QString channelTitle(int channel) const { return channels_.at(channel).title; }
    void setLegendHeaders(const QStringList& headers);   // title, value, max, min, mean
    QStringList legendHeaders() const { return legendHeaders_; }
    // The legend's text of one cell: row 0 the headers, rows 1.. the shown channels.
    QString legendCell(int row, int column) const;
    int legendRowCount() const;
    void setCurveLineWidth(int width);
    int curveLineWidth() const { return lineWidth_; }
    QColor channelColor(int channel) const;
    // Decimals of read-outs: current 5, the others 4, time 3.
    static int ValueDecimals(int channel) { return channel == ChannelC ? 5 : 4; }
    static constexpr int TimeDecimals = 3;

    // Axes.
    bool isTracking() const { return tracking_; }
    void resumeTracking();
    void stopTracking();
    // Fits the X axis and the current axis to the data.
    void zoomToFit();
    // The X axis and the four value axes (the axes scroll and zoom act on).
    QList<QCPAxis*> allAxes() const;

    // Recomputes the tracked ranges, and legend and draws at once.
    void redrawNow();
    bool redrawPending() const { return redrawTimer_.isActive(); }

signals:
    // The operator clicked a curve.
    void channelClicked(int channel);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Channel {
        QString title;
        QColor color;
        std::unique_ptr<CurveChannel> curve;
        bool visible = true;
    };
    void scheduleRedraw();
    void applyTrackedRanges();
    void rebuildLegend();
    void refreshLegendValues();
    int channelOfGraph(const QCPAbstractPlottable* plottable) const;
    void applyAxisLook(int channel);

    std::array<Channel, ChannelCount> channels_;
    std::array<QCPAxis*, ChannelCount> valueAxes_{};
    std::array<bool, ChannelCount> axisShown_{true, true, true, true};
    std::array<QString, ChannelCount> axisTitles_;
    QCPTextElement* title_ = nullptr;
    QCPLayoutGrid* legendGrid_ = nullptr;
    QStringList legendHeaders_;
    std::vector<std::array<QCPTextElement*, 5>> legendRows_;
    std::function<double()> elapsed_;
    double newestX_ = 0;
    bool haveData_ = false;
    bool tracking_ = true;
    int gridChannel_ = ChannelC;
    int lineWidth_ = 1;
    QTimer redrawTimer_;
};
