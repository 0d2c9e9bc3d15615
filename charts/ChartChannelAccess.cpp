/*
 * Adapts a ChartPlot to a channel-by-channel interface: counts, titles, colours, visibility, axes,
 * points and hit tests are forwarded to a plot held by reference, which must outlive this object.
 * Every channel shares the plot's x axis, while each channel has its own value axis.
 */
#include "charts/ChartChannelAccess.h"

#include "charts/ChartPlot.h"

#include <limits>

ChartChannelAccess::ChartChannelAccess(ChartPlot& plot)
    : plot_(plot)
{
}

int ChartChannelAccess::channelCount() const
{
    return ChartPlot::ChannelCount;
}

QString ChartChannelAccess::channelTitle(int channel) const
{
    return plot_.channelTitle(channel);
}

QColor ChartChannelAccess::channelColor(int channel) const
{
    return plot_.channelColor(channel);
}

bool ChartChannelAccess::channelVisible(int channel) const
{
    return plot_.isChannelVisible(channel);
}

// The channel is ignored: all channels share the one x axis.
QCPAxis* ChartChannelAccess::keyAxis(int) const
{
    return plot_.xAxis;
}

QCPAxis* ChartChannelAccess::valueAxis(int channel) const
{
    return plot_.valueAxis(channel);
}

PlotChannelData ChartChannelAccess::channelData(int channel) const
{
    return ChannelDataFromPoints(plot_.channelTitle(channel), plot_.channelColor(channel), plot_.channelPoints(channel));
}

void ChartChannelAccess::appendChannelData(int channel, const PlotChannelData& data)
{
    // The file's points form a block of their own after the existing ones; live samples
    // after it start another.
    plot_.beginAppendedBlock();
    for (int i = 0; i < data.size(); ++i) {
        const bool value = data.kind.at(i) == PlotPointKind::Value;
        // Entries whose kind is not Value are stored as a quiet NaN at their x, so the plot keeps
        // one point for each entry in the data.
        plot_.addPoint(channel, data.x.at(i), value ? data.y.at(i) : std::numeric_limits<double>::quiet_NaN());
    }
    plot_.beginAppendedBlock();
}

void ChartChannelAccess::clearChannels()
{
    plot_.clearData();
}

bool ChartChannelAccess::pointNear(int channel, double x, double* px, double* py) const
{
    return plot_.pointNear(channel, x, px, py);
}
