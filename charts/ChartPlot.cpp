/*
 * Builds the chart: one shared X axis, four value axes, a CurveChannel per channel, a title row
 * and a legend grid of text cells. Samples go through addPoint into the channel's curve and
 * advance newestX_. Every change calls scheduleRedraw, which starts a single-shot timer only while
 * the widget is visible; the timer and showEvent both lead to redrawNow, which applies the tracked
 * ranges, refreshes the legend figures and queues a refresh. While tracking_ is set,
 * applyTrackedRanges shows the last TrackSpan seconds and fits each value axis to its channel's
 * statistics. stopTracking and zoomToFit stop this until resumeTracking or clearData turn it back
 * on.
 */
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
// Value-axis ranges used while a channel has no finite values, and the basis of the flat-curve
// band in applyTrackedRanges; indexed by ChannelIndex.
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

// Gives empty text for a NaN or infinite figure, so the legend cell stays blank.
QString Number(double value, int decimals)
{
    return std::isfinite(value) ? QString::number(value, 'f', decimals) : QString();
}

} // namespace

ChartPlot::ChartPlot(QWidget* parent)
    : OpaquePlot(OuterBackground, parent)
{
    // The timer is held by a shared_ptr captured in the lambda, so it lives as long as elapsed_
    // does; the default clock counts seconds since construction.
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    elapsed_ = [clock] { return double(clock->elapsed()) / 1000.0; };

    axisRect()->setBackground(Qt::black);
    KeepTickLabelsApart(this);
    setAntialiasedElements(QCP::aeNone);
    setNoAntialiasingOnDrag(true);
    setAutoAddPlottableToLegend(false);

    // Inserting row 0 moves the axis rect down to row 1 and puts the title above it.
    plotLayout()->insertRow(0);
    title_ = new QCPTextElement(this, QString(), QFont(font().family(), font().pointSize() + 2, QFont::Bold));
    title_->setTextColor(ChartText);
    plotLayout()->addElement(0, 0, title_);

    const QColor colors[ChannelCount] = {InstrumentPalette::Current(), InstrumentPalette::Voltage(),
                                         InstrumentPalette::Resistance(), InstrumentPalette::Power()};
    StyleAxis(xAxis, ChartText);
    xAxis->setRange(0, TrackSpan);
    // The current channel uses the built-in yAxis; voltage, resistance and power get extra left
    // axes, added in that order.
    valueAxes_[ChannelC] = yAxis;
    for (int c = ChannelV; c < ChannelCount; ++c)
        valueAxes_[c] = axisRect()->addAxis(QCPAxis::atLeft);
    for (int c = 0; c < ChannelCount; ++c) {
        channels_[c].color = colors[c];
        StyleAxis(valueAxes_[c], colors[c]);
        valueAxes_[c]->setRange(DesignedRanges[c].min, DesignedRanges[c].max);
        channels_[c].curve = std::make_unique<CurveChannel>(xAxis, valueAxes_[c], MaxPointsPerChannel);
        channels_[c].curve->setPen(QPen(colors[c], lineWidth_));
    }
    // setGridChannel runs applyAxisLook for every channel, which completes the axis look
    // (visibility, pens, label, grid) that StyleAxis only began.
    setGridChannel(ChannelC);

    legend->setVisible(true);
    legend->setBrush(QColor(0x10, 0x10, 0x10, 210));
    legend->setBorderPen(QPen(QColor(0x80, 0x80, 0x80)));
    legend->setRowSpacing(0);
    legend->setColumnSpacing(10);
    axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignLeft);
    legendHeaders_ = {QStringLiteral("Curve"), QStringLiteral("Value"), QStringLiteral("Max"), QStringLiteral("Min"),
                      QStringLiteral("Mean")};

    // Single-shot timing means any number of changes within 40 ms collapse into one redraw.
    redrawTimer_.setSingleShot(true);
    redrawTimer_.setInterval(RedrawIntervalMs);
    connect(&redrawTimer_, &QTimer::timeout, this, &ChartPlot::redrawNow);

    // Clicks on a plottable that no channel owns are ignored.
    connect(this, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable* plottable, int, QMouseEvent*) {
        const int channel = channelOfGraph(plottable);
        if (channel >= 0)
            emit channelClicked(channel);
    });

    rebuildLegend();
    // With no data, this gives an X range of 0..TrackSpan and the designed value ranges.
    applyTrackedRanges();
}

void ChartPlot::setElapsedSource(std::function<double()> seconds)
{
    // elapsedSeconds calls this function unconditionally, so an empty function would make it throw
    // std::bad_function_call.
    elapsed_ = std::move(seconds);
}

double ChartPlot::elapsedSeconds() const
{
    return elapsed_();
}

void ChartPlot::addSamples(double current, double voltage, double resistance, double power)
{
    // One X is shared by all four points, so one moment lines up across the channels.
    const double x = elapsedSeconds();
    addPoint(ChannelC, x, current);
    addPoint(ChannelV, x, voltage);
    addPoint(ChannelR, x, resistance);
    addPoint(ChannelP, x, power);
}

void ChartPlot::addPoint(int channel, double x, double y)
{
    channels_.at(channel).curve->append(x, y);
    // newestX_ only grows, so earlier X values, such as those from an opened file, do not pull the
    // tracked window back. Gaps pass through here too and advance it.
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
    // Every channel starts a block, including channels that then receive no points.
    for (Channel& ch : channels_)
        ch.curve->startBlock();
}

int ChartPlot::pointCount(int channel) const
{
    return channels_.at(channel).curve->pointCount();
}

int ChartPlot::segmentCount(int channel) const
{
    return channels_.at(channel).curve->segmentCount();
}

ChartPlot::ChannelStats ChartPlot::stats(int channel) const
{
    const CurveChannel::Stats& s = channels_.at(channel).curve->stats();
    return ChannelStats{s.count, s.last, s.min, s.max, s.mean};
}

bool ChartPlot::pointNear(int channel, double x, double* px, double* py) const
{
    return channels_.at(channel).curve->pointNear(x, px, py);
}

QVector<QCPGraphData> ChartPlot::channelPoints(int channel) const
{
    return channels_.at(channel).curve->points();
}

void ChartPlot::clearData()
{
    for (int c = 0; c < ChannelCount; ++c) {
        channels_[c].curve->clear();
    }
    // Resetting newestX_ and resuming tracking brings the view back to 0..TrackSpan on X and the
    // designed value ranges.
    haveData_ = false;
    newestX_ = 0;
    tracking_ = true;
    applyTrackedRanges();
    scheduleRedraw();
}

void ChartPlot::setChannelVisible(int channel, bool visible)
{
    Channel& ch = channels_.at(channel);
    // An unchanged visibility returns early, so the legend is not rebuilt for nothing.
    if (ch.visible == visible)
        return;
    ch.visible = visible;
    ch.curve->setVisible(visible);
    // The legend holds rows only for visible channels, so it has to be rebuilt.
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
    // A hidden axis stays in the layout only while it carries the grid; otherwise it is removed
    // entirely.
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
    // Every axis is reapplied, because the previous grid channel's axis may now have to hide or
    // drop its grid.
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
    channels_.at(channel).curve->setName(title);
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
    // An out-of-range row or column gives an empty string; column 0 is the title and 1..4 are
    // value, max, min and mean.
    if (row < 0 || row >= int(legendRows_.size()) || column < 0 || column >= 5)
        return {};
    return legendRows_[row][column]->text();
}

void ChartPlot::setCurveLineWidth(int width)
{
    // Example: a width of 0 becomes 1 and 250 becomes 100.
    lineWidth_ = std::clamp(width, 1, 100);
    for (Channel& ch : channels_)
        ch.curve->setPen(QPen(ch.color, lineWidth_));
    scheduleRedraw();
}

QColor ChartPlot::channelColor(int channel) const
{
    return channels_.at(channel).color;
}

void ChartPlot::rebuildLegend()
{
    // Clearing the legend removes its cells, so the row pointers are dropped at once before new
    // rows are built.
    legend->clear();
    legendRows_.clear();
    // Cells use one point less than the widget font, never below 7.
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
    // Row 0 is the header row in chart text colour; then one row follows for each visible channel,
    // in channel order, with its title in the channel's colour.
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
    // With fewer than five headers, the remaining header cells keep their old text; extra headers
    // are ignored.
    for (int column = 0; column < 5 && column < legendHeaders_.size(); ++column)
        legendRows_[0][column]->setText(legendHeaders_.at(column));
    int row = 1;
    for (int c = 0; c < ChannelCount; ++c) {
        const Channel& ch = channels_[c];
        // The row counter advances only for visible channels, matching the row order rebuildLegend
        // created.
        if (!ch.visible || row >= int(legendRows_.size()))
            continue;
        const int decimals = ValueDecimals(c);
        const CurveChannel::Stats& s = ch.curve->stats();
        // A channel without finite values shows only its title.
        const bool any = s.count > 0;
        const QString texts[5] = {ch.title, any ? Number(s.last, decimals) : QString(),
                                  any ? Number(s.max, decimals) : QString(),
                                  any ? Number(s.min, decimals) : QString(),
                                  any ? Number(s.mean, decimals) : QString()};
        for (int column = 0; column < 5; ++column)
            if (legendRows_[row][column]->text() != texts[column])
                legendRows_[row][column]->setText(texts[column]);
        ++row;
    }
}

int ChartPlot::channelOfGraph(const QCPAbstractPlottable* plottable) const
{
    for (int c = 0; c < ChannelCount; ++c)
        if (channels_[c].curve->ownsGraph(plottable))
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
    // Tracking is stopped first, so the next redraw does not replace the fitted ranges.
    stopTracking();
    QCPRange keys;
    if (channels_[ChannelC].curve->keyRange(&keys)) {
        // Only the current channel's key range is used; a zero-width range (one point) is widened
        // to TrackSpan from its lower end.
        xAxis->setRange(keys.lower, keys.upper > keys.lower ? keys.upper : keys.lower + TrackSpan);
        const CurveChannel::Stats& s = channels_[ChannelC].curve->stats();
        if (s.count > 0) {
            // Example: min 1, max 3 gives pad 0.1 and a range of 0.9..3.1; a flat curve at 2 gives
            // pad max(0.1, 0.35) = 0.35.
            const double pad = s.max > s.min ? (s.max - s.min) * 0.05 : std::max(std::abs(s.max) * 0.05, 0.35);
            valueAxes_[ChannelC]->setRange(s.min - pad, s.max + pad);
        }
    }
    scheduleRedraw();
}

QList<QCPAxis*> ChartPlot::allAxes() const
{
    // The X axis comes first, then the value axes in channel order.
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
    // A chart that collected data while hidden draws it at once when it is shown.
    redrawNow();
}

void ChartPlot::applyTrackedRanges()
{
    if (!tracking_)
        return;
    // Example: newestX_ 250 shows 150..250; newestX_ 30 shows 0..100, because the lower end never
    // drops below 0.
    const double lower = std::max(0.0, newestX_ - TrackSpan);
    xAxis->setRange(lower, lower + TrackSpan);
    for (int c = 0; c < ChannelCount; ++c) {
        const CurveChannel::Stats& s = channels_[c].curve->stats();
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
    // Stopping the timer keeps a pending scheduled redraw from repeating this work when redrawNow
    // is called directly.
    redrawTimer_.stop();
    applyTrackedRanges();
    refreshLegendValues();
    replot(QCustomPlot::rpQueuedRefresh);
}
