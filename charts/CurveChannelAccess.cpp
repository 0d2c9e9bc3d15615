/*
 * Adapts a list of CurveChannel pointers to PlotChannelAccess, answering every query from the
 * channel at that index. It holds raw pointers, so the channels must outlive this object.
 */
#include "charts/CurveChannelAccess.h"

#include "ui/CurveChannel.h"

#include <limits>

CurveChannelAccess::CurveChannelAccess(std::vector<CurveChannel*> channels)
    : channels_(std::move(channels))
{
}

int CurveChannelAccess::channelCount() const
{
    return int(channels_.size());
}

QString CurveChannelAccess::channelTitle(int channel) const
{
    return channels_.at(channel)->name();
}

QColor CurveChannelAccess::channelColor(int channel) const
{
    return channels_.at(channel)->pen().color();
}

bool CurveChannelAccess::channelVisible(int channel) const
{
    return channels_.at(channel)->isVisible();
}

QCPAxis* CurveChannelAccess::keyAxis(int channel) const
{
    // Both axes are taken from the channel's first graph.
    return channels_.at(channel)->firstGraph()->keyAxis();
}

QCPAxis* CurveChannelAccess::valueAxis(int channel) const
{
    return channels_.at(channel)->firstGraph()->valueAxis();
}

PlotChannelData CurveChannelAccess::channelData(int channel) const
{
    return ChannelDataFromPoints(channelTitle(channel), channelColor(channel), channels_.at(channel)->points());
}

void CurveChannelAccess::appendChannelData(int channel, const PlotChannelData& data)
{
    CurveChannel* curve = channels_.at(channel);
    for (int i = 0; i < data.size(); ++i) {
        // Any point kind other than Value is appended as NaN, which is an empty point that breaks
        // the line.
        const bool value = data.kind.at(i) == PlotPointKind::Value;
        curve->append(data.x.at(i), value ? data.y.at(i) : std::numeric_limits<double>::quiet_NaN());
    }
}

void CurveChannelAccess::clearChannels()
{
    for (CurveChannel* curve : channels_)
        curve->clear();
}

bool CurveChannelAccess::pointNear(int channel, double x, double* px, double* py) const
{
    return channels_.at(channel)->pointNear(x, px, py);
}
