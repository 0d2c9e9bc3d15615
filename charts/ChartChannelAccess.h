#pragma once
// The plot tool strip's view of the chart's four channels, whose curves are drawn in
// segments (breaks at gaps, blocks opened from files). Saving takes every channel,
// hidden ones included; opening appends the file's points after what each channel holds.

#include "charts/PlotChannelAccess.h"

class ChartPlot;

class ChartChannelAccess : public PlotChannelAccess {
public:
    explicit ChartChannelAccess(ChartPlot& plot);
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
    ChartPlot& plot_;
};
