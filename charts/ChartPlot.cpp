#include "charts/ChartPlot.h"

#include "ui/InstrumentPalette.h"
#include "ui/TickLabelSpacing.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QColor OuterBackground(4, 100, 176);
const QColor ChartText(Qt::white);

struct DesignedRange {
    double min;
    double max;
};
const DesignedRange DesignedRanges[ChartPlot::ChannelCount] = {{-1, 6}, {-2, 102}, {-10, 110}, {-2, 102}};

void StyleAxis(QCPAxis* axis, const QColor& color)
{
    axis->setBasePen(QPen(color, 1));
    axis->setTickPen(QPen(color, 1));
    axis->setSubTickPen(QPen(color, 1));
    axis->setTickLabelColor(color);
    axis->setLabelColor(color);
    axis->grid()->setPen(QPen(QColor(0x70, 0x70, 0x70), 1, Qt::DotLine));
    axis->grid()->setSubGridVisible(false);
    axis->grid()->setZeroLinePen(Qt::NoPen);
}

QString Number(double value, int decimals)
{
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QString();
}

} // namespace

ChartPlot::ChartPlot(QWidget* parent)
    : OpaquePlot(OuterBackground, parent)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    elapsed_ = [clock] { return double(clock->elapsed()) / 1000.0; };

    axisRect()->setBackground(Qt::black);
    KeepTickLabelsApart(this);
    setAntialiasedElements(QCP::aeNone);
    setNoAntialiasingOnDrag(true);
    setAutoAddPlottableToLegend(false);

    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QString(), QFont(font().family(), font().pointSize() + 2, QFont::Bold));
    title_->setTextColor(ChartText);
    plotLayout()->addElement(0, 0, title_);

    const QColor colors[ChannelCount] = {InstrumentPalette::Current(), InstrumentPalette::Voltage(),
                                         InstrumentPalette::Resistance(), InstrumentPalette::Power()};
    StyleAxis(xAxis, ChartText);
    xAxis->setRange(0, TrackSpan);
    valueAxes_[ChannelC] = yAxis;
    for (int c = ChannelV; c < ChannelCount; ++c)
        valueAxes_[c] = axisRect()->addAxis(QCPAxis::atLeft);
    for (int c = 0; c < ChannelCount; ++c) {
        channels_[c].color = colors[c];
        StyleAxis(valueAxes_[c], colors[c]);
        valueAxes_[c]->setRange(DesignedRanges[c].min, DesignedRanges[c].max);
        appendSegment(c);
    }
    setGridChannel(ChannelC);

    legend->setVisible(true);
    legend->setBrush(QColor(0x10, 0x10, 0x10, 210));
    legend->setBorderPen(QPen(QColor(0x80, 0x80, 0x80)));
    legend->setRowSpacing(0);
    legend->setColumnSpacing(10);
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    legendHeaders_ = {QStringLiteral("Curve"), QStringLiteral("Value"), QStringLiteral("Max"), QStringLiteral("Min"),
                      QStringLiteral("Mean")};

    redrawTimer_.setSingleShot(true);
    redrawTimer_.setInterval(RedrawIntervalMs);
    connect(&redrawTimer_, &QTimer::timeout, this, &ChartPlot::redrawNow);

    connect(this, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable* plottable, int, QMouseEvent*) {
        const int channel = channelOfGraph(plottable);
        if (channel >= 0)
            emit channelClicked(channel);
    });

    rebuildLegend();
    applyTrackedRanges();
}

void ChartPlot::setElapsedSource(std::function<double()> seconds)
{
    elapsed_ = std::move(seconds);
}

double ChartPlot::elapsedSeconds() const
{
    return elapsed_();
}

DenseGraph* ChartPlot::appendSegment(int channel)
{
    Channel& ch = channels_[channel];
    auto* graph = new DenseGraph(xAxis, valueAxes_[channel]);   // owned by the plot
    graph->setPen(QPen(ch.color, lineWidth_));
    graph->setLineStyle(QCPGraph::lsLine);
    graph->setName(ch.title);
    graph->setVisible(ch.visible);
    ch.segments.push_back(graph);
    return graph;
}

void ChartPlot::addSamples(double current, double voltage, double resistance, double power)
{
    const double x = elapsedSeconds();
    addPoint(ChannelC, x, current);
    addPoint(ChannelV, x, voltage);
    addPoint(ChannelR, x, resistance);
    addPoint(ChannelP, x, power);
}

void ChartPlot::addPoint(int channel, double x, double y)
{
    Channel& ch = channels_.at(channel);
    const bool finite = std::isfinite(y);
    if (finite && ch.startSegment && !ch.segments.back()->data()->isEmpty())
        appendSegment(channel);
    if (finite)
        ch.startSegment = false;
    else
        ch.startSegment = true;
    ch.segments.back()->appendPoint(x, y);
    ++ch.points;
    trimToCapacity(ch);
    if (finite) {
        ChannelStats& s = ch.stats;
        s.min = s.count == 0 ? y : std::min(s.min, y);
        s.max = s.count == 0 ? y : std::max(s.max, y);
        s.last = y;
        ++s.count;
        ch.sum += y;
        s.mean = ch.sum / double(s.count);
    }
    if (!haveData_ || x > newestX_)
        newestX_ = x;
    haveData_ = true;
    scheduleRedraw();
}

void ChartPlot::addGap(int channel, double x)
{
    addPoint(channel, x, std::numeric_limits<double>::quiet_NaN());
}

void ChartPlot::beginAppendedBlock()
{
    for (Channel& ch : channels_)
        ch.startSegment = true;
}

void ChartPlot::trimToCapacity(Channel& ch)
{
    while (ch.points > MaxPointsPerChannel) {
        const int excess = ch.points - MaxPointsPerChannel;
        DenseGraph* front = ch.segments.front();
        if (front->dataCount() <= excess && ch.segments.size() > 1) {
            // The whole oldest segment goes.
            ch.points -= front->dataCount();
            ch.segments.pop_front();
            removeGraph(front);
            continue;
        }
        ch.points -= front->dropOldest(excess);
    }
}

int ChartPlot::pointCount(int channel) const
{
    return channels_.at(channel).points;
}

int ChartPlot::segmentCount(int channel) const
{
    return int(channels_.at(channel).segments.size());
}

ChartPlot::ChannelStats ChartPlot::stats(int channel) const
{
    return channels_.at(channel).stats;
}

bool ChartPlot::pointNear(int channel, double x, double* px, double* py) const
{
    const QCPGraphData* best = nullptr;
    for (const QCPGraph* segment : channels_.at(channel).segments) {
        const QSharedPointer<QCPGraphDataContainer> data = segment->data();
        if (data->isEmpty())
            continue;
        auto after = data->findBegin(x, false);   // first point with key >= x
        for (auto it : {after, after == data->constBegin() ? data->constEnd() : after - 1}) {
            if (it != data->constEnd() && (!best || std::abs(it->key - x) < std::abs(best->key - x)))
                best = &*it;
        }
    }
    if (!best || !std::isfinite(best->value))
        return false;
    *px = best->key;
    *py = best->value;
    return true;
}

QVector<QCPGraphData> ChartPlot::channelPoints(int channel) const
{
    QVector<QCPGraphData> points;
    points.reserve(channels_.at(channel).points);
    for (const QCPGraph* segment : channels_.at(channel).segments)
        for (auto it = segment->data()->constBegin(); it != segment->data()->constEnd(); ++it)
            points.append(*it);
    return points;
}

void ChartPlot::clearData()
{
    for (int c = 0; c < ChannelCount; ++c) {
        Channel& ch = channels_[c];
        while (ch.segments.size() > 1) {
            removeGraph(ch.segments.back());
            ch.segments.pop_back();
        }
        ch.segments.front()->clearPoints();
        ch.startSegment = false;
        ch.points = 0;
        ch.stats = ChannelStats{};
        ch.sum = 0;
    }
    haveData_ = false;
    newestX_ = 0;
    tracking_ = true;
    applyTrackedRanges();
    scheduleRedraw();
}

void ChartPlot::setChannelVisible(int channel, bool visible)
{
    Channel& ch = channels_.at(channel);
    if (ch.visible == visible)
        return;
    ch.visible = visible;
    for (QCPGraph* segment : ch.segments)
        segment->setVisible(visible);
    rebuildLegend();
    scheduleRedraw();
}

void ChartPlot::setValueAxisVisible(int channel, bool visible)
{
    axisShown_.at(channel) = visible;
    applyAxisLook(channel);
    scheduleRedraw();
}

void ChartPlot::setAxisTitle(int channel, const QString& title)
{
    axisTitles_.at(channel) = title;
    applyAxisLook(channel);
    scheduleRedraw();
}

void ChartPlot::applyAxisLook(int channel)
{
    // A hidden axis that carries the grid stays in place without line, ticks and texts,
    // so the data area keeps its grid even with every curve switched off.
    QCPAxis* axis = valueAxes_[channel];
    const bool shown = axisShown_[channel];
    const bool carriesGrid = channel == gridChannel_;
    axis->setVisible(shown || carriesGrid);
    const QColor color = channels_[channel].color;
    axis->setBasePen(shown ? QPen(color, 1) : QPen(Qt::NoPen));
    axis->setTickPen(shown ? QPen(color, 1) : QPen(Qt::NoPen));
    axis->setSubTickPen(shown ? QPen(color, 1) : QPen(Qt::NoPen));
    axis->setTickLabels(shown);
    axis->setLabel(shown ? axisTitles_[channel] : QString());
    axis->grid()->setVisible(carriesGrid);
}

void ChartPlot::setGridChannel(int channel)
{
    gridChannel_ = channel;
    for (int c = 0; c < ChannelCount; ++c)
        applyAxisLook(c);
    scheduleRedraw();
}

void ChartPlot::setPlotTitle(const QString& title)
{
    title_->setText(title);
    setAccessibleName(title);
    scheduleRedraw();
}

QString ChartPlot::plotTitle() const
{
    return title_->text();
}

void ChartPlot::setChannelTitle(int channel, const QString& title)
{
    channels_.at(channel).title = title;
    for (QCPGraph* segment : channels_.at(channel).segments)
        segment->setName(title);
    refreshLegendValues();
    scheduleRedraw();
}

void ChartPlot::setLegendHeaders(const QStringList& headers)
{
    legendHeaders_ = headers;
    refreshLegendValues();
    scheduleRedraw();
}

int ChartPlot::legendRowCount() const
{
    return int(legendRows_.size());
}

QString ChartPlot::legendCell(int row, int column) const
{
    if (row < 0 || row >= int(legendRows_.size()) || column < 0 || column >= 5)
        return {};
    return legendRows_[row][column]->text();
}

void ChartPlot::setCurveLineWidth(int width)
{
    lineWidth_ = std::clamp(width, 1, 100);
    for (Channel& ch : channels_)
        for (QCPGraph* segment : ch.segments)
            segment->setPen(QPen(ch.color, lineWidth_));
    scheduleRedraw();
}

QColor ChartPlot::channelColor(int channel) const
{
    return channels_.at(channel).color;
}

void ChartPlot::rebuildLegend()
{
    legend->clear();
    legendRows_.clear();
    const QFont cellFont(font().family(), std::max(7, font().pointSize() - 1));
    auto addRow = [&](const QColor& titleColor) {
        std::array<QCPTextElement*, 5> row{};
        const int r = int(legendRows_.size());
        for (int column = 0; column < 5; ++column) {
            auto* cell = new QCPTextElement(this, QString(), cellFont);
            cell->setTextColor(column == 0 ? titleColor : ChartText);
            cell->setTextFlags(column == 0 ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter));
            cell->setMargins(QMargins(4, 1, 4, 1));
            cell->setLayer(legend->layer());   // above the legend's own background
            legend->addElement(r, column, cell);
            row[column] = cell;
        }
        legendRows_.push_back(row);
    };
    addRow(ChartText);
    for (const Channel& ch : channels_)
        if (ch.visible)
            addRow(ch.color);
    refreshLegendValues();
}

void ChartPlot::refreshLegendValues()
{
    if (legendRows_.empty())
        return;
    for (int column = 0; column < 5 && column < legendHeaders_.size(); ++column)
        legendRows_[0][column]->setText(legendHeaders_.at(column));
    int row = 1;
    for (int c = 0; c < ChannelCount; ++c) {
        const Channel& ch = channels_[c];
        if (!ch.visible || row >= int(legendRows_.size()))
            continue;
        const int decimals = ValueDecimals(c);
        const bool any = ch.stats.count > 0;
        const QString texts[5] = {ch.title, any ? Number(ch.stats.last, decimals) : QString(),
                                  any ? Number(ch.stats.max, decimals) : QString(),
                                  any ? Number(ch.stats.min, decimals) : QString(),
                                  any ? Number(ch.stats.mean, decimals) : QString()};
        for (int column = 0; column < 5; ++column)
            if (legendRows_[row][column]->text() != texts[column])
                legendRows_[row][column]->setText(texts[column]);
        ++row;
    }
}

int ChartPlot::channelOfGraph(const QCPAbstractPlottable* plottable) const
{
    for (int c = 0; c < ChannelCount; ++c)
        for (const QCPGraph* segment : channels_[c].segments)
            if (segment == plottable)
                return c;
    return -1;
}

void ChartPlot::resumeTracking()
{
    tracking_ = true;
    applyTrackedRanges();
    scheduleRedraw();
}

void ChartPlot::stopTracking()
{
    tracking_ = false;
}

void ChartPlot::zoomToFit()
{
    stopTracking();
    bool any = false;
    QCPRange keys;
    QCPRange values;
    for (const QCPGraph* segment : channels_[ChannelC].segments) {
        bool found = false;
        const QCPRange k = segment->getKeyRange(found);
        if (found)
            keys = any ? QCPRange(std::min(keys.lower, k.lower), std::max(keys.upper, k.upper)) : k;
        any = any || found;
    }
    if (any) {
        xAxis->setRange(keys.lower, keys.upper > keys.lower ? keys.upper : keys.lower + TrackSpan);
        const ChannelStats& s = channels_[ChannelC].stats;
        if (s.count > 0) {
            const double pad = s.max > s.min ? (s.max - s.min) * 0.05 : std::max(std::abs(s.max) * 0.05, 0.35);
            valueAxes_[ChannelC]->setRange(s.min - pad, s.max + pad);
        }
    }
    scheduleRedraw();
}

QList<QCPAxis*> ChartPlot::allAxes() const
{
    QList<QCPAxis*> axes{xAxis};
    for (QCPAxis* axis : valueAxes_)
        axes.append(axis);
    return axes;
}

void ChartPlot::scheduleRedraw()
{
    // A hidden chart only collects; it draws when it is shown.
    if (isVisible() && !redrawTimer_.isActive())
        redrawTimer_.start();
}

void ChartPlot::showEvent(QShowEvent* event)
{
    QCustomPlot::showEvent(event);
    redrawNow();
}

void ChartPlot::applyTrackedRanges()
{
    if (!tracking_)
        return;
    const double lower = std::max(0.0, newestX_ - TrackSpan);
    xAxis->setRange(lower, lower + TrackSpan);
    for (int c = 0; c < ChannelCount; ++c) {
        const ChannelStats& s = channels_[c].stats;
        if (s.count == 0) {
            valueAxes_[c]->setRange(DesignedRanges[c].min, DesignedRanges[c].max);
            continue;
        }
        // Minimum to maximum with a little room; a flat curve gets a band around it.
        double pad = (s.max - s.min) * 0.05;
        if (pad <= 0)
            pad = std::max(std::abs(s.max) * 0.05, (DesignedRanges[c].max - DesignedRanges[c].min) * 0.05);
        valueAxes_[c]->setRange(s.min - pad, s.max + pad);
    }
}

void ChartPlot::redrawNow()
{
    redrawTimer_.stop();
    applyTrackedRanges();
    refreshLegendValues();
    replot(QCustomPlot::rpQueuedRefresh);
}
