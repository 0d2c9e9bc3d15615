#pragma once
// A scrolling time plot for live readings. X is the number of seconds since the plot's
// time origin; each channel keeps at most MaxPointsPerChannel points and drops the
// oldest beyond that. While tracking, the X axis shows the newest TrackSpan seconds and
// the Y axis follows the data's minimum and maximum; zooming or dragging stops tracking
// until "Resume Tracking". A gap point (NaN) breaks a curve. Each channel is a
// CurveChannel: one graph holding its points and gaps, drawn per pixel column from a
// summary of its values, which keeps a million points fast, and a break stays visible
// on a dense curve, while memory and drawing time follow the points kept however many
// gaps there are. Samples are collected at any rate; the plot redraws at its own pace
// (a short timer coalesces them).
// The drawing is the canvas() of a PlotHost.

#include "ui/PlotHost.h"

#include <QColor>
#include <QPen>
#include <QString>
#include <QTimer>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

class CurveChannel;
class QAction;
class QCPGraphData;
class QCPTextElement;
class QMenu;

class MonitorPlot : public PlotHost {
    Q_OBJECT
public:
    static constexpr int MaxPointsPerChannel = 1'000'000;
    static constexpr double TrackSpan = 100.0;   // seconds shown while tracking
    static constexpr int RedrawIntervalMs = 40;  // at most about 25 frames a second
    // New samples alone redraw about once per two pixel columns the curves move (from the
    // tracked span over the plot's width), between RedrawIntervalMs and this.
    static constexpr int MaxSampleRedrawMs = 250;

    enum class MouseMode { Scroll, Zoom };

    struct ChannelStats {
        qint64 count = 0;   // finite values added since the last clear
        double min = 0;
        double max = 0;
        double mean = 0;
    };

    explicit MonitorPlot(QWidget* parent = nullptr);
    ~MonitorPlot() override;

    // Channels, titles, look.
    int addChannel(const QString& title, const QColor& color);
    int channelCount() const { return int(channels_.size()); }
    void setChannelTitle(int channel, const QString& title);
    QString channelTitle(int channel) const;
    QColor channelColor(int channel) const;
    QPen channelPen(int channel) const;
    void setPlotTitle(const QString& title);
    QString plotTitle() const;
    void setXAxisTitle(const QString& title);
    QString xAxisTitle() const;
    void setLegendVisible(bool visible);
    bool isLegendVisible() const;
    void setInitialYRange(double min, double span);
    void setCurveLineWidth(int width);
    int curveLineWidth() const { return lineWidth_; }

    // The context menu: item objectNames are prefix + Resume, ZoomToFit, ScrollMode,
    // ZoomMode, ZoomIn, ZoomOut, ClearData, DisplayPlot.
    void setMenuPrefix(const QString& prefix);
    QMenu* contextMenu() const { return menu_; }
    QAction* menuAction(const QString& suffix) const;
    // Texts of the menu in the current language (tr()).
    void retranslateMenu();
    // "Display Plot" and the double click open the chart window through this handler;
    // without one the item is not in the menu at all.
    void setDisplayPlotHandler(std::function<void()> handler);
    bool hasDisplayPlotHandler() const { return bool(displayPlotHandler_); }

    // Data.
    double elapsedSeconds() const;                 // now minus the time origin
    void addSample(int channel, double value);     // at elapsedSeconds()
    void addPoint(int channel, double x, double value);
    void addGap(int channel, double x);            // an empty point: the curve breaks here
    int pointCount(int channel) const;
    ChannelStats stats(int channel) const;
    // Every point of a channel, oldest first, gaps included (a copy: for checks and
    // exports, not for drawing).
    QVector<QCPGraphData> channelPoints(int channel) const;
    // Line segments the channel is drawn in (one more after each gap that a point
    // follows). Counts through the points: for checks, not for drawing.
    int channelSegmentCount(int channel) const;
    // The store of a channel (points, gaps, running figures).
    const CurveChannel& channel(int channel) const;
    // Deletes every point, resets the running statistics and sets the time origin to now.
    void clearData();

    // Axis handling (the menu items).
    bool isTracking() const { return tracking_; }
    void resumeTracking();
    void zoomToFit();
    void setMouseMode(MouseMode mode);
    MouseMode mouseMode() const { return mouseMode_; }
    void zoomBy(double factor);   // 2 = zoom in (half the span), 0.5 = zoom out

    // The clock reading that X = 0 stands for. Plots shown side by side take one origin,
    // so that one moment has one X on all of them.
    qint64 timeOriginMs() const { return originMs_; }
    void setTimeOriginMs(qint64 originMs) { originMs_ = originMs; }

    // Replaces the clock (milliseconds, monotonic) that the time origin and the X
    // values come from; tests use it to control time.
    void setClock(std::function<qint64()> clockMs);

    // Recomputes the tracked ranges and draws at once (the timer does this normally).
    void redrawNow();
    bool redrawPending() const { return redrawTimer_.isActive(); }

signals:
    // "Clear Data" was chosen; whoever owns several plots clears them all. With nothing
    // connected the plot clears itself.
    void clearDataRequested();

protected:
    // The canvas leaves the right button's menu event to its parent: this widget.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void scheduleRedraw();
    void scheduleSampleRedraw();
    void applyTrackedRanges();
    void applyMouseMode();
    void stopTracking();
    void buildMenu();

    std::vector<std::unique_ptr<CurveChannel>> channels_;
    QCPTextElement* title_ = nullptr;
    QMenu* menu_ = nullptr;
    QString menuPrefix_;
    std::function<void()> displayPlotHandler_;
    bool trackingAtPress_ = true;   // tracking before the last left press stopped it
    std::function<qint64()> clockMs_;
    qint64 originMs_ = 0;
    double newestX_ = 0;
    bool haveData_ = false;
    bool tracking_ = true;
    MouseMode mouseMode_ = MouseMode::Scroll;
    double initialYMin_ = 0;
    double initialYSpan_ = 10;
    int lineWidth_ = 1;
    QTimer redrawTimer_;
};
