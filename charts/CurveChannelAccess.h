#pragma once
// The plot tool strip's view of a plot whose channels are CurveChannels (the battery
// plot): titles, colours and visibility come from the channels, saving copies their
// points, opening appends through them (so their ring and running figures follow).

#include "charts/PlotChannelAccess.h"

#include <vector>

class CurveChannel;

class CurveChannelAccess : public PlotChannelAccess {
public:
    explicit CurveChannelAccess(std::vector<CurveChannel*> channels);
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
    std::vector<CurveChannel*> channels_;
};
