/*
 * Implements MonitorPlot: a live scrolling plot drawn on an OpaquePlot canvas, whose channels are
 * CurveChannel stores addressed by index. Samples enter through addSample or addPoint, which
 * append to a channel, move newestX_ forward and arm the single-shot redraw timer; when the timer
 * fires, redrawNow reapplies the tracked ranges and replots. Left presses, wheel turns, zoomBy and
 * zoomToFit clear tracking_, so applyTrackedRanges leaves the axes alone until resumeTracking or
 * clearData sets it again. The context menu is built once and its actions are found by their
 * "menuSuffix" property, so applyMouseMode and every other menu lookup need buildMenu to have run
 * first.
 */
#include "ui/MonitorPlot.h"

#include "ui/CurveChannel.h"
#include "ui/InstrumentPalette.h"
#include "ui/OpaquePlot.h"
#include "ui/TickLabelSpacing.h"

#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Suffixes that setMenuPrefix turns into objectNames, e.g. prefix "Temp" gives "TempResume";
// "DisplayPlotSeparator" is not among them, so the separator keeps an empty objectName.
const char* const MenuSuffixes[] = {"Resume", "ZoomToFit", "ScrollMode", "ZoomMode",
                                    "ZoomIn", "ZoomOut", "ClearData", "DisplayPlot"};

// One function-local static timer, started on the first call, serves every plot, so time origins
// taken by different plots share one zero and can be compared or copied between plots.
qint64 MonotonicMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

void StyleAxis(QCPAxis* axis)
{
    const QColor text = InstrumentPalette::PanelText();
    axis->setBasePen(QPen(text, 1));
    axis->setTickPen(QPen(text, 1));
    // Sub-ticks are drawn in a darker shade of the panel text so they stay behind the main ticks.
    axis->setSubTickPen(QPen(text.darker(140), 1));
    axis->setTickLabelColor(text);
    axis->setLabelColor(text);
    axis->grid()->setPen(QPen(QColor(0x3A, 0x3A, 0x3A), 1, Qt::DotLine));
    axis->grid()->setZeroLinePen(QPen(QColor(0x5A, 0x5A, 0x5A), 1));
}
} // namespace

// The default clock is MonotonicMs; setClock can replace it, and originMs_ is then reset from the
// new clock.
MonitorPlot::MonitorPlot(QWidget* parent)
    : PlotHost(parent)
    , clockMs_(MonotonicMs)
{
    setCanvas(new OpaquePlot(InstrumentPalette::PanelBackground(), this));
    QCustomPlot* const plot = canvas();
    // X = 0 is this moment, so the first sample lands near the left edge of the 0..TrackSpan range
    // set below.
    originMs_ = clockMs_();
    plot->axisRect()->setBackground(Qt::black);
    KeepTickLabelsApart(plot);
    StyleAxis(plot->xAxis);
    StyleAxis(plot->yAxis);
    plot->xAxis->setRange(0, TrackSpan);
    // Curves are drawn without antialiasing, which keeps the frequent replots cheap.
    plot->setAntialiasedElements(QCP::aeNone);
    plot->setNoAntialiasingOnDrag(true);

    // A new row 0 above the axis rectangle holds the title; the legend row, when shown, is
    // inserted below it as row 1.
    plot->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot, QString(), QFont(font().family(), font().pointSize() + 1, QFont::Bold));
    title_->setTextColor(InstrumentPalette::PanelText());
    plot->plotLayout()->addElement(0, 0, title_);

    // Shown, the legend is a line of its own under the title, entries side by side (see
    // setLegendVisible): inside the axis rectangle it covered the newest curve and, in a
    // small window, the axis labels. Hidden, it waits in the axis rectangle's inset layout,
    // which owns it.
    QCPLegend* legend = plot->legend;
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setBrush(Qt::NoBrush);
    legend->setBorderPen(Qt::NoPen);
    legend->setMargins(QMargins(0, 0, 0, 0));
    legend->setColumnSpacing(12);
    legend->setTextColor(InstrumentPalette::PanelText());
    legend->setVisible(false);

    redrawTimer_.setSingleShot(true);
    redrawTimer_.setInterval(RedrawIntervalMs);
    connect(&redrawTimer_, &QTimer::timeout, this, &MonitorPlot::redrawNow);

    // Any pan or zoom by the operator ends tracking until "Resume Tracking".
    connect(plot, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton) {
            // The press already counts as a pan, so the tracking state is remembered here for the
            // double-click handler to restore.
            trackingAtPress_ = tracking_;
            stopTracking();
        }
    });
    connect(plot, &QCustomPlot::mouseWheel, this, [this] { stopTracking(); });
    connect(plot, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* event) {
        if (event->button() != Qt::LeftButton || !displayPlotHandler_)
            return;
        // The double click's first press was no pan: a plot that tracked before keeps
        // tracking while the chart window is open and after it closes.
        if (trackingAtPress_)
            resumeTracking();
        displayPlotHandler_();
    });

    // buildMenu must come before applyMouseMode, which sets the check marks on menu actions it
    // looks up.
    buildMenu();
    applyMouseMode();
    // With no data this sets the Y axis to the initial range.
    applyTrackedRanges();
}

// Here, where CurveChannel is a complete type.
MonitorPlot::~MonitorPlot() = default;

const CurveChannel& MonitorPlot::channel(int channel) const
{
    // std::vector::at throws std::out_of_range for an index that addChannel never returned; the
    // other per-channel accessors behave the same way.
    return *channels_.at(channel);
}

// Returns the new channel's index, which counts up from 0 in the order channels are added; the pen
// takes the current curve line width.
int MonitorPlot::addChannel(const QString& title, const QColor& color)
{
    auto channel = std::make_unique<CurveChannel>(canvas()->xAxis, canvas()->yAxis, MaxPointsPerChannel);
    channel->setPen(QPen(color, lineWidth_));
    channel->setName(title);
    channels_.push_back(std::move(channel));
    return int(channels_.size()) - 1;
}

void MonitorPlot::setChannelTitle(int channel, const QString& title)
{
    channels_.at(channel)->setName(title);
    scheduleRedraw();
}

QString MonitorPlot::channelTitle(int channel) const
{
    return channels_.at(channel)->name();
}

QColor MonitorPlot::channelColor(int channel) const
{
    return channelPen(channel).color();
}

QPen MonitorPlot::channelPen(int channel) const
{
    return channels_.at(channel)->pen();
}

void MonitorPlot::setPlotTitle(const QString& title)
{
    title_->setText(title);
    // The plot title doubles as the widget's accessible name.
    setAccessibleName(title);
    scheduleRedraw();
}

QString MonitorPlot::plotTitle() const
{
    return title_->text();
}

void MonitorPlot::setXAxisTitle(const QString& title)
{
    canvas()->xAxis->setLabel(title);
    scheduleRedraw();
}

QString MonitorPlot::xAxisTitle() const
{
    return canvas()->xAxis->label();
}

void MonitorPlot::setLegendVisible(bool visible)
{
    QCustomPlot* const plot = canvas();
    QCPLegend* legend = plot->legend;
    legend->setVisible(visible);
    // A hidden legend gives its line back to the plot.
    const bool inLine = legend->layout() == plot->plotLayout();
    if (visible && !inLine) {
        plot->axisRect()->insetLayout()->take(legend);
        plot->plotLayout()->insertRow(1);
        plot->plotLayout()->addElement(1, 0, legend);
        // A tiny stretch factor keeps the legend row at the height of its entries and leaves the
        // rest of the height to the axis rectangle.
        plot->plotLayout()->setRowStretchFactor(1, 0.001);
    } else if (!visible && inLine) {
        plot->plotLayout()->take(legend);
        // simplify removes the row left empty by the legend, so the axis rectangle takes that
        // height back.
        plot->plotLayout()->simplify();
        plot->axisRect()->insetLayout()->addElement(legend, Qt::AlignTop | Qt::AlignLeft);
    }
    scheduleRedraw();
}

bool MonitorPlot::isLegendVisible() const
{
    return canvas()->legend->visible();
}

// The range is used while no channel has a finite value, and a twentieth of span is the least
// padding around a flat curve; while not tracking it takes effect only once tracking resumes.
void MonitorPlot::setInitialYRange(double min, double span)
{
    initialYMin_ = min;
    initialYSpan_ = span;
    applyTrackedRanges();
    scheduleRedraw();
}

void MonitorPlot::setCurveLineWidth(int width)
{
    // Widths outside 1..100 are pulled in, e.g. 0 becomes 1; the width is applied to existing
    // channels here and to later ones by addChannel.
    lineWidth_ = std::clamp(width, 1, 100);
    for (const auto& channel : channels_) {
        QPen pen = channel->pen();
        pen.setWidth(lineWidth_);
        channel->setPen(pen);
    }
    scheduleRedraw();
}

void MonitorPlot::setMenuPrefix(const QString& prefix)
{
    menuPrefix_ = prefix;
    menu_->setObjectName(prefix);
    for (const char* suffix : MenuSuffixes)
        if (QAction* action = menuAction(QString::fromLatin1(suffix)))
            action->setObjectName(prefix + QString::fromLatin1(suffix));
}

QAction* MonitorPlot::menuAction(const QString& suffix) const
{
    // findChildren covers every action parented to the menu, including "DisplayPlot" and its
    // separator while they are not in the menu.
    for (QAction* action : menu_->findChildren<QAction*>()) {
        if (action->property("menuSuffix").toString() == suffix)
            return action;
    }
    return nullptr;
}

void MonitorPlot::buildMenu()
{
    menu_ = new QMenu(this);
    auto make = [this](const char* suffix, auto slot) {
        auto* action = new QAction(menu_);
        action->setProperty("menuSuffix", QString::fromLatin1(suffix));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QAction* resume = make("Resume", [this] { resumeTracking(); });
    QAction* fit = make("ZoomToFit", [this] { zoomToFit(); });
    QAction* scroll = make("ScrollMode", [this] { setMouseMode(MouseMode::Scroll); });
    QAction* zoomMode = make("ZoomMode", [this] { setMouseMode(MouseMode::Zoom); });
    scroll->setCheckable(true);
    zoomMode->setCheckable(true);
    QAction* zoomIn = make("ZoomIn", [this] { zoomBy(2.0); });
    QAction* zoomOut = make("ZoomOut", [this] { zoomBy(0.5); });
    QAction* clear = make("ClearData", [this] {
        // If anything is connected, the owner of the plots does the clearing; otherwise the plot
        // clears itself so that the item is never without effect.
        if (isSignalConnected(QMetaMethod::fromSignal(&MonitorPlot::clearDataRequested)))
            emit clearDataRequested();
        else
            clearData();
    });
    // Created here but added to the menu only by setDisplayPlotHandler; menuAction finds it
    // through its "menuSuffix" property.
    QAction* display = make("DisplayPlot", [this] {
        if (displayPlotHandler_)
            displayPlotHandler_();
    });
    menu_->addAction(resume);
    menu_->addAction(fit);
    menu_->addSeparator();
    menu_->addAction(scroll);
    menu_->addAction(zoomMode);
    menu_->addSeparator();
    menu_->addAction(zoomIn);
    menu_->addAction(zoomOut);
    menu_->addSeparator();
    menu_->addAction(clear);
    // The separator after "Clear Data" and "Display Plot" join the menu together with
    // the chart window's handler.
    auto* lastSeparator = new QAction(menu_);
    lastSeparator->setSeparator(true);
    lastSeparator->setProperty("menuSuffix", QStringLiteral("DisplayPlotSeparator"));
    Q_UNUSED(display);
    retranslateMenu();
}

void MonitorPlot::retranslateMenu()
{
    // The text after "&" is the action's keyboard mnemonic; calling this again after a language
    // change retranslates every item that has an action.
    const std::pair<const char*, QString> texts[] = {
        {"Resume", tr("Resume Tracking(&R)")},
        {"ZoomToFit", tr("Auto Scale(&S)")},
        {"ScrollMode", tr("Scroll Mode(&L)")},
        {"ZoomMode", tr("Zoom Mode(&Z)")},
        {"ZoomIn", tr("Zoom In(&I)")},
        {"ZoomOut", tr("Zoom Out(&O)")},
        {"ClearData", tr("Clear Data(&C)")},
        {"DisplayPlot", tr("Display Plot(&P)")},
    };
    for (const auto& [suffix, text] : texts)
        if (QAction* action = menuAction(QString::fromLatin1(suffix)))
            action->setText(text);
}

void MonitorPlot::setDisplayPlotHandler(std::function<void()> handler)
{
    displayPlotHandler_ = std::move(handler);
    QAction* display = menuAction(QStringLiteral("DisplayPlot"));
    QAction* separator = menuAction(QStringLiteral("DisplayPlotSeparator"));
    // Presence is checked in the menu's action list, since the action is always a child of the
    // menu.
    const bool present = menu_->actions().contains(display);
    if (displayPlotHandler_ && !present) {
        // Appended in this order, the separator and "Display Plot" follow "Clear Data" at the end
        // of the menu; a second non-empty handler only replaces the function.
        menu_->addAction(separator);
        menu_->addAction(display);
    } else if (!displayPlotHandler_ && present) {
        menu_->removeAction(separator);
        menu_->removeAction(display);
    }
}

void MonitorPlot::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->popup(event->globalPos());
    // Accepting the event keeps it from going on to the parent widgets.
    event->accept();
}

double MonitorPlot::elapsedSeconds() const
{
    // E.g. the clock 2500 ms past the origin gives X = 2.5 s.
    return double(clockMs_() - originMs_) / 1000.0;
}

void MonitorPlot::addSample(int channel, double value)
{
    addPoint(channel, elapsedSeconds(), value);
}

void MonitorPlot::addPoint(int channel, double x, double value)
{
    // Anything that is not a number is a gap; infinities would wreck the axes.
    channels_.at(channel)->append(x, value);
    // The first point sets newestX_ whatever its X; after that only a larger X moves it, so points
    // added out of order do not pull the tracked range back.
    if (!haveData_ || x > newestX_)
        newestX_ = x;
    haveData_ = true;
    scheduleSampleRedraw();
}

void MonitorPlot::addGap(int channel, double x)
{
    // A quiet NaN value marks the break; its X still counts towards newestX_ in addPoint.
    addPoint(channel, x, std::numeric_limits<double>::quiet_NaN());
}

int MonitorPlot::pointCount(int channel) const
{
    return channels_.at(channel)->pointCount();
}

int MonitorPlot::channelSegmentCount(int channel) const
{
    return channels_.at(channel)->segmentCount();
}

MonitorPlot::ChannelStats MonitorPlot::stats(int channel) const
{
    const CurveChannel::Stats& s = channels_.at(channel)->stats();
    // The public struct copies the channel's figures, so callers need not see CurveChannel's own
    // type.
    return ChannelStats{s.count, s.min, s.max, s.mean};
}

QVector<QCPGraphData> MonitorPlot::channelPoints(int channel) const
{
    return channels_.at(channel)->points();
}

void MonitorPlot::clearData()
{
    for (const auto& channel : channels_)
        channel->clear();
    // The origin moves to now, so samples added after the clear start again at X near 0.
    originMs_ = clockMs_();
    haveData_ = false;
    newestX_ = 0;
    // Clearing also ends a pan or zoom: the axes go back to 0..TrackSpan and the initial Y range.
    tracking_ = true;
    applyTrackedRanges();
    scheduleRedraw();
}

void MonitorPlot::resumeTracking()
{
    tracking_ = true;
    applyTrackedRanges();
    scheduleRedraw();
}

void MonitorPlot::stopTracking()
{
    tracking_ = false;
}

void MonitorPlot::zoomToFit()
{
    // Tracking is stopped first so that the next redraw's applyTrackedRanges keeps the fitted
    // ranges.
    stopTracking();
    canvas()->rescaleAxes();
    // With no data rescaleAxes has nothing to fit, so the tracked starting ranges are used
    // instead.
    if (!haveData_) {
        canvas()->xAxis->setRange(0, TrackSpan);
        canvas()->yAxis->setRange(initialYMin_, initialYMin_ + initialYSpan_);
    }
    scheduleRedraw();
}

void MonitorPlot::setMouseMode(MouseMode mode)
{
    mouseMode_ = mode;
    applyMouseMode();
}

void MonitorPlot::applyMouseMode()
{
    if (mouseMode_ == MouseMode::Scroll) {
        // In scroll mode a left drag pans and the wheel zooms.
        canvas()->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
        canvas()->setSelectionRectMode(QCP::srmNone);
    } else {
        // In zoom mode a left drag draws a rectangle that becomes the new ranges, and the wheel
        // still zooms.
        canvas()->setInteractions(QCP::iRangeZoom);
        canvas()->setSelectionRectMode(QCP::srmZoom);
    }
    canvas()->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    canvas()->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    // The two checkable items act as a pair: exactly one is checked, matching mouseMode_.
    menuAction(QStringLiteral("ScrollMode"))->setChecked(mouseMode_ == MouseMode::Scroll);
    menuAction(QStringLiteral("ZoomMode"))->setChecked(mouseMode_ == MouseMode::Zoom);
}

void MonitorPlot::zoomBy(double factor)
{
    // A zero or negative factor would flip or collapse the axes, so it does nothing.
    if (factor <= 0)
        return;
    stopTracking();
    // scaleRange multiplies the span about its centre: factor 2 turns 0..100 into 25..75, factor
    // 0.5 turns it into -50..150.
    canvas()->xAxis->scaleRange(1.0 / factor, canvas()->xAxis->range().center());
    canvas()->yAxis->scaleRange(1.0 / factor, canvas()->yAxis->range().center());
    scheduleRedraw();
}

void MonitorPlot::setClock(std::function<qint64()> clockMs)
{
    clockMs_ = std::move(clockMs);
    // The old origin was read from the previous clock, so it is taken again from the new one.
    originMs_ = clockMs_();
}

void MonitorPlot::scheduleRedraw()
{
    // A change redraws within RedrawIntervalMs, even when a slower sample redraw of up to
    // MaxSampleRedrawMs is already waiting; a timer with less time left is kept.
    if (!redrawTimer_.isActive() || redrawTimer_.remainingTime() > RedrawIntervalMs)
        redrawTimer_.start(RedrawIntervalMs);
}

void MonitorPlot::scheduleSampleRedraw()
{
    // A pending redraw of either kind will draw this sample too.
    if (redrawTimer_.isActive())
        return;
    // While tracking, the curves move by the span over the width as time goes on: a frame
    // for every sample would mostly redraw the same picture. New samples are drawn once
    // the curves have moved by two pixel columns (a fifth of a second on a plot 1000
    // pixels wide); zooming, scrolling and clearing still redraw at once.
    const int pixelMs = int(TrackSpan * 1000.0 / std::max(1, canvas()->axisRect()->width()));
    // E.g. 1000 pixels wide: 100 ms per column, 200 ms; 400 pixels: 250 ms per column, 500 ms,
    // clamped to 250; 5000 pixels: 20 ms, clamped up to 40.
    redrawTimer_.start(std::clamp(2 * pixelMs, RedrawIntervalMs, MaxSampleRedrawMs));
}

void MonitorPlot::applyTrackedRanges()
{
    if (!tracking_)
        return;
    // The window ends at the newest X and never starts below 0: newestX_ 30 gives 0..100, newestX_
    // 250 gives 150..250.
    const double lower = std::max(0.0, newestX_ - TrackSpan);
    canvas()->xAxis->setRange(lower, lower + TrackSpan);

    bool any = false;
    double lo = 0, hi = 0;
    for (const auto& channel : channels_) {
        const CurveChannel::Stats& s = channel->stats();
        if (s.count == 0)
            continue;
        // lo and hi start from the first channel that has finite values; channels without any are
        // skipped.
        lo = any ? std::min(lo, s.min) : s.min;
        hi = any ? std::max(hi, s.max) : s.max;
        any = true;
    }
    if (!any) {
        canvas()->yAxis->setRange(initialYMin_, initialYMin_ + initialYSpan_);
        return;
    }
    // Fit the data with a little room above and below; a flat curve gets a band around
    // it instead of a zero-height axis.
    double pad = (hi - lo) * 0.05;
    if (pad <= 0)
        pad = std::max(std::abs(hi) * 0.05, initialYSpan_ * 0.05);
    canvas()->yAxis->setRange(lo - pad, hi + pad);
}

void MonitorPlot::redrawNow()
{
    // Stopping the timer keeps a pending redraw from repeating this one.
    redrawTimer_.stop();
    applyTrackedRanges();
    // rpQueuedRefresh redraws the plot's buffers now and leaves the repaint of the widget to Qt's
    // event loop.
    canvas()->replot(QCustomPlot::rpQueuedRefresh);
}
