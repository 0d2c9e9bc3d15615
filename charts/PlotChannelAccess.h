#pragma once
// What the plot tool strip and its cursors need to know about a plot's channels: how many
// there are, their titles, colours and axes, a copy of their points (Save), adding points
// (Open), clearing, and the point nearest to an X (the X-Y cursor).
//
// Usage: a plot that draws each channel as one QCPGraph uses GraphChannelAccess as it is
// (the strip makes one by default). A plot that draws a channel in several graphs (a
// curve broken into segments at gaps, a ring buffer) implements this interface and hands
// it to PlotToolStrip::setChannelAccess().

#include "charts/PlotDataFile.h"

#include <QColor>
#include <QString>

class QCustomPlot;
class QCPAxis;
class QCPGraph;
class QCPGraphData;

class PlotChannelAccess {
public:
    virtual ~PlotChannelAccess() = default;
    virtual int channelCount() const = 0;
    virtual QString channelTitle(int channel) const = 0;
    virtual QColor channelColor(int channel) const = 0;
    virtual bool channelVisible(int channel) const = 0;
    virtual QCPAxis* keyAxis(int channel) const = 0;
    virtual QCPAxis* valueAxis(int channel) const = 0;
    // Every point of the channel, oldest first (Null and Empty points included).
    virtual PlotChannelData channelData(int channel) const = 0;
    // Adds the points after the ones the channel holds.
    virtual void appendChannelData(int channel, const PlotChannelData& data) = 0;
    virtual void clearChannels() = 0;
    // The point of the channel whose X is nearest to x; false when it has no value there.
    virtual bool pointNear(int channel, double x, double* px, double* py) const = 0;
};

// A channel's points as plot-file data: a finite value is a point, anything else (a gap
// or an invalid reading) an Empty point where the curve breaks.
PlotChannelData ChannelDataFromPoints(const QString& title, const QColor& color, const QVector<QCPGraphData>& points);

// One QCPGraph per channel, channel i = graph i. Null and Empty points are kept as NaN
// values (the graph breaks its line there) and are saved as "Empty".
class GraphChannelAccess : public PlotChannelAccess {
public:
    explicit GraphChannelAccess(QCustomPlot* plot);
    int channelCount() const override;
    QString channelTitle(int channel) const override;
    QColor channelColor(int channel) const override;
    bool channelVisible(int channel) const override;
    QCPAxis* keyAxis(int channel) const override;
    QCPAxis* valueAxis(int channel) const override;
    PlotChannelData channelData(int channel) const override;
    void appendChannelData(int channel, const PlotChannelData& data) override;
    void clearChannels() override;
    bool pointNear(int channel, double x, double* px, double* py) const override;

private:
    QCPGraph* graph(int channel) const;
    QCustomPlot* plot_;
};
