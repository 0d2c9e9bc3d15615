/*
 * Implements the channel interface for a plot where channel i is graph i of a QCustomPlot. Every
 * accessor goes through graph(), which gives null for an out-of-range channel, so each caller has
 * a fallback: an empty title or colour, not visible, the plot's main x or y axis, empty data, or
 * no change. Missing values travel as NaN inside the graphs and as Empty points in
 * PlotChannelData.
 */
#include "charts/PlotChannelAccess.h"

#include <qcustomplot.h>

#include <cmath>
#include <limits>

GraphChannelAccess::GraphChannelAccess(QCustomPlot* plot)
    : plot_(plot)
{
}

QCPGraph* GraphChannelAccess::graph(int channel) const
{
    return channel >= 0 && channel < plot_->graphCount() ? plot_->graph(channel) : nullptr;
}

int GraphChannelAccess::channelCount() const
{
    return plot_->graphCount();
}

QString GraphChannelAccess::channelTitle(int channel) const
{
    QCPGraph* g = graph(channel);
    return g ? g->name() : QString();
}

QColor GraphChannelAccess::channelColor(int channel) const
{
    QCPGraph* g = graph(channel);
    return g ? g->pen().color() : QColor();
}

bool GraphChannelAccess::channelVisible(int channel) const
{
    QCPGraph* g = graph(channel);
    return g && g->visible();
}

QCPAxis* GraphChannelAccess::keyAxis(int channel) const
{
    QCPGraph* g = graph(channel);
    return g ? g->keyAxis() : plot_->xAxis;
}

QCPAxis* GraphChannelAccess::valueAxis(int channel) const
{
    QCPGraph* g = graph(channel);
    return g ? g->valueAxis() : plot_->yAxis;
}

PlotChannelData ChannelDataFromPoints(const QString& title, const QColor& color, const QVector<QCPGraphData>& points)
{
    PlotChannelData data;
    data.title = title;
    data.color = color;
    data.reserve(int(points.size()));
    for (const QCPGraphData& point : points) {
        // Infinity as well as NaN becomes an Empty point here, whereas channelData turns only NaN
        // into Empty.
        if (std::isfinite(point.value))
            data.append(point.key, point.value);
        else
            data.appendEmpty(point.key);
    }
    return data;
}

PlotChannelData GraphChannelAccess::channelData(int channel) const
{
    PlotChannelData data;
    QCPGraph* g = graph(channel);
    if (!g)
        return data;
    data.title = g->name();
    data.color = g->pen().color();
    data.reserve(g->data()->size());
    for (auto it = g->data()->constBegin(); it != g->data()->constEnd(); ++it) {
        if (std::isnan(it->value))
            data.appendEmpty(it->key);
        else
            data.append(it->key, it->value);
    }
    return data;
}

void GraphChannelAccess::appendChannelData(int channel, const PlotChannelData& data)
{
    QCPGraph* g = graph(channel);
    if (!g || data.isEmpty())
        return;
    QVector<QCPGraphData> points;
    points.reserve(data.size());
    // Any kind other than Value is stored as NaN, so the graph breaks its line there.
    for (int k = 0; k < data.size(); ++k)
        points.append(QCPGraphData(data.x[k], data.kind[k] == PlotPointKind::Value
                                                  ? data.y[k] : std::numeric_limits<double>::quiet_NaN()));
    // Keys that keep rising (the usual case) are appended without sorting the whole curve.
    const bool sorted = std::is_sorted(points.constBegin(), points.constEnd(), qcpLessThanSortKey<QCPGraphData>);
    g->data()->add(points, sorted);
}

void GraphChannelAccess::clearChannels()
{
    // Only the points go; the graphs with their names and pens remain.
    for (int i = 0; i < plot_->graphCount(); ++i)
        plot_->graph(i)->data()->clear();
}

bool GraphChannelAccess::pointNear(int channel, double x, double* px, double* py) const
{
    QCPGraph* g = graph(channel);
    if (!g || g->data()->isEmpty())
        return false;
    const auto data = g->data();
    auto after = data->findBegin(x, false);   // first point with key >= x
    auto best = data->constEnd();
    if (after != data->constEnd())
        best = after;
    // With no point at or after x, the last point is the only candidate; otherwise the earlier
    // point wins only when strictly nearer, so a tie goes to the later one. Example: points at 1
    // and 3 with x = 2 pick 3.
    if (after != data->constBegin()) {
        auto before = after - 1;
        if (best == data->constEnd() || std::fabs(before->key - x) < std::fabs(best->key - x))
            best = before;
    }
    // A gap as the nearest point reports false; no farther point with a value is sought.
    if (best == data->constEnd() || std::isnan(best->value))
        return false;
    *px = best->key;
    *py = best->value;
    return true;
}
