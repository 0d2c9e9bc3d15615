/*
 * Builds the battery capacity chart: voltage on the left axis and current on the right, both
 * against capacity on X, with a title row, a titled legend and a tool strip of cursors. Readings
 * come in through addReading, which appends to both channels and refreshes the cached largest
 * values; while tracking_ is set, rescale then applies RescaleRanges to the axes. A user zoom or
 * scroll clears tracking_, and Open, Resume or restart set it again. Every change only calls
 * scheduleRedraw, and a single-shot timer turns a burst of changes into one replot.
 */
#include "battery/BatteryPlot.h"

#include "app/DataStru.h"
#include "charts/CurveChannelAccess.h"
#include "charts/PlotToolStrip.h"
#include "ui/CurveChannel.h"
#include "ui/TickLabelSpacing.h"

#include <qcustomplot.h>

#include <QEvent>
#include <cmath>

namespace {

const QColor OuterBackground(4, 100, 176);
const QColor VoltageColor(255, 64, 64);
const QColor CurrentColor(Qt::yellow);

void StyleAxis(QCPAxis* axis)
{
    axis->setBasePen(QPen(Qt::white, 1));
    axis->setTickPen(QPen(Qt::white, 1));
    axis->setSubTickPen(QPen(Qt::white, 1));
    axis->setTickLabelColor(Qt::white);
    axis->setLabelColor(Qt::white);
    axis->grid()->setPen(QPen(QColor(110, 110, 110), 1, Qt::DotLine));
    axis->grid()->setZeroLinePen(QPen(QColor(140, 140, 140), 1, Qt::DotLine));
}

} // namespace

// Example: largestX 40, largestV 12, largestC 5 give X 0 to 40, voltage −0.6 to 13.2 and current
// −0.25 to 5.75, because each axis runs from min to min + span.
BatteryPlotRanges RescaleRanges(double largestX, double largestV, double largestC)
{
    BatteryPlotRanges r;
    r.xMin = 0;
    r.xSpan = largestX;
    r.vMin = -0.05 * largestV;
    r.vSpan = 1.15 * largestV;
    r.cMin = -0.05 * largestC;
    r.cSpan = 1.2 * largestC;
    return r;
}

BatteryPlot::BatteryPlot(QWidget* parent)
    : PlotHost(parent)
{
    // The canvas must be set before any canvas() call below.
    setCanvas(new QCustomPlot(this));
    QCustomPlot* const plot = canvas();
    setObjectName(QStringLiteral("iPlotBattery"));
    plot->setMouseTracking(true);
    plot->setBackground(OuterBackground);
    plot->axisRect()->setBackground(Qt::black);
    KeepTickLabelsApart(plot);
    plot->yAxis2->setVisible(true);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis, plot->yAxis2})
        StyleAxis(axis);
    // Only the X and voltage grids are drawn, so the dotted lines follow the left scale.
    plot->yAxis2->grid()->setVisible(false);
    plot->xAxis->setNumberFormat(QStringLiteral("gb"));
    plot->xAxis->setRange(0, 100);
    plot->yAxis->setRange(-2, 153);
    plot->yAxis2->setRange(-1, 31);

    // The new row 0 pushes the axis rect down, and the title fills that row.
    plot->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot, QString(), QFont(font().family(), font().pointSize() + 2, QFont::Bold));
    title_->setTextColor(Qt::white);
    plot->plotLayout()->addElement(0, 0, title_);

    voltage_ = std::make_unique<CurveChannel>(plot->xAxis, plot->yAxis);
    voltage_->firstGraph()->setObjectName(QStringLiteral("Channel V"));
    voltage_->setPen(QPen(VoltageColor, 1));
    current_ = std::make_unique<CurveChannel>(plot->xAxis, plot->yAxis2);
    current_->firstGraph()->setObjectName(QStringLiteral("Channel C"));
    current_->setPen(QPen(CurrentColor, 1));

    plot->legend->setVisible(true);
    plot->legend->setBrush(QColor(20, 20, 20, 220));
    plot->legend->setBorderPen(QPen(QColor(120, 120, 120)));
    plot->legend->setTextColor(Qt::white);
    legendTitle_ = new QCPTextElement(plot, QString(), QFont(font().family(), font().pointSize(), QFont::Bold));
    legendTitle_->setTextColor(Qt::white);
    // Row 0 of the legend puts its title above the two curve entries.
    plot->legend->insertRow(0);
    plot->legend->addElement(0, 0, legendTitle_);
    legendTitle_->setLayer(plot->legend->layer());   // above the legend's box, not under it
    // Discharge curves run along the top of the data area: the legend and the cursor
    // read-outs stand in the free lower corners.
    plot->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignBottom | Qt::AlignLeft);

    strip_ = new PlotToolStrip(plot, parent);
    strip_->setChannelAccess(std::make_unique<CurveChannelAccess>(std::vector<CurveChannel*>{voltage_.get(), current_.get()}));
    strip_->setCursorDecimals(5, 4);
    strip_->setCursorReadoutCorner(Qt::BottomRightCorner);
    // All three cursors start on the voltage channel, and a click on a curve moves only cursors 0
    // and 2.
    strip_->cursor(0)->attachToChannel(VoltageChannel);
    strip_->cursor(1)->attachToChannel(VoltageChannel);
    strip_->cursor(2)->attachToChannel(VoltageChannel);
    strip_->setClearBeforeOpen(true);
    // Opening a file is refused while a battery test is running.
    strip_->setOpenGuard([] { return !BatteryTestRunning; });
    // A loaded file is shown whole: X starts at 0, the largest values are taken from the loaded
    // points, and tracking resumes before the rescale.
    strip_->setAfterOpenHandler([this] {
        canvas()->xAxis->setRangeLower(0);
        recomputeLargest();
        tracking_ = true;
        rescale();
    });
    strip_->setClearHandler([this] { clearChannels(); });
    strip_->setResumeHandler([this] { resumeTracking(); });
    // Any zoom or scroll by the operator freezes the axes until resumeTracking.
    connect(strip_, &PlotToolStrip::viewChangedByUser, this, [this] { tracking_ = false; });

    connect(plot, &QCustomPlot::mouseMove, this, [this] { iPlotBatteryMouseMove(); });
    connect(plot, &QCustomPlot::plottableClick, this, [this](QCPAbstractPlottable* plottable, int, QMouseEvent*) {
        // Clicks on other plottables are ignored.
        if (voltage_->ownsGraph(plottable))
            iPlotBatteryClickChannel(VoltageChannel);
        else if (current_->ownsGraph(plottable))
            iPlotBatteryClickChannel(CurrentChannel);
    });

    // Because scheduleRedraw starts the timer only when it is idle, all changes within 100 ms
    // share one replot.
    redrawTimer_.setSingleShot(true);
    redrawTimer_.setInterval(RedrawIntervalMs);
    connect(&redrawTimer_, &QTimer::timeout, this, &BatteryPlot::redrawNow);
    setAccessibleName(QStringLiteral("iPlotBattery"));
    retranslate();
}

// Here, where CurveChannel is a complete type.
BatteryPlot::~BatteryPlot() = default;

QCPAxis* BatteryPlot::voltageAxis() const
{
    return canvas()->yAxis;
}

QCPAxis* BatteryPlot::currentAxis() const
{
    return canvas()->yAxis2;
}

const CurveChannel& BatteryPlot::channel(int index) const
{
    // Any index other than CurrentChannel yields the voltage channel.
    return index == CurrentChannel ? *current_ : *voltage_;
}

void BatteryPlot::retranslate()
{
    title_->setText(tr("Battery Capacity Plot"));
    canvas()->xAxis->setLabel(tr("Capacity(AH)"));
    canvas()->yAxis->setLabel(tr("Voltage Value (V)"));
    canvas()->yAxis2->setLabel(tr("Current Value (A)"));
    voltage_->setName(tr("Voltage(V)"));
    current_->setName(tr("Current(A)"));
    legendTitle_->setText(tr("Curve"));
    setAccessibleDescription(tr("Battery Capacity Plot"));
    scheduleRedraw();
}

void BatteryPlot::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    // The base class still receives every change event after the texts are updated.
    PlotHost::changeEvent(event);
}

void BatteryPlot::setCurveLineWidth(int width)
{
    for (CurveChannel* curve : {voltage_.get(), current_.get()}) {
        QPen pen = curve->pen();
        // Widths of 0 or below are drawn as 1.
        pen.setWidth(std::max(1, width));
        curve->setPen(pen);
    }
    scheduleRedraw();
}

void BatteryPlot::addReading(double capacityAh, double voltage, double current)
{
    voltage_->append(capacityAh, voltage);
    current_->append(capacityAh, current);
    // The largest values are recomputed after every point, so rescale always sees the current
    // maxima.
    recomputeLargest();
    if (tracking_)
        rescale();
    scheduleRedraw();
}

void BatteryPlot::clearChannels()
{
    voltage_->clear();
    current_->clear();
    // With haveData_ false, rescale leaves the axes where they are until a new point arrives.
    largestX_ = largestV_ = largestC_ = 0;
    haveData_ = false;
    scheduleRedraw();
}

void BatteryPlot::restart()
{
    // The X lower bound is reset before clearing, so the next run is drawn from capacity 0 even
    // when tracking was off.
    canvas()->xAxis->setRangeLower(0);
    clearChannels();
    resumeTracking();
}

int BatteryPlot::pointCount() const
{
    // Only the voltage channel is counted, and addReading keeps both channels the same length.
    return voltage_->pointCount();
}

void BatteryPlot::recomputeLargest()
{
    // Null and empty points do not count; a channel without values counts as 0.
    haveData_ = voltage_->pointCount() > 0 || current_->pointCount() > 0;
    const CurveChannel::Stats& v = voltage_->stats();
    const CurveChannel::Stats& c = current_->stats();
    // The X extent comes from the voltage channel only, and a channel with no values contributes
    // 0.
    largestX_ = v.count > 0 ? v.largestKey : 0;
    largestV_ = v.count > 0 ? v.max : 0;
    largestC_ = c.count > 0 ? c.max : 0;
}

void BatteryPlot::rescale()
{
    if (!haveData_)
        return;
    const BatteryPlotRanges r = RescaleRanges(largestX_, largestV_, largestC_);
    // A span of 0 (one point, or a flat curve at 0) would give the axis no range at all.
    auto apply = [](QCPAxis* axis, double min, double span) {
        // A span of 0 or below becomes 1. For example, a single point at capacity 0 gives an X
        // range of 0 to 1.
        axis->setRange(min, min + (span > 0 ? span : 1));
    };
    apply(canvas()->xAxis, r.xMin, r.xSpan);
    apply(canvas()->yAxis, r.vMin, r.vSpan);
    apply(canvas()->yAxis2, r.cMin, r.cSpan);
    scheduleRedraw();
}

void BatteryPlot::resumeTracking()
{
    tracking_ = true;
    rescale();
}

void BatteryPlot::iPlotBatteryClickChannel(int index)
{
    // Indices other than the two channels leave the cursors unchanged.
    if (index != VoltageChannel && index != CurrentChannel)
        return;
    strip_->cursor(0)->attachToChannel(index);
    strip_->cursor(2)->attachToChannel(index);
    scheduleRedraw();
}

void BatteryPlot::iPlotBatteryMouseMove()
{
    // A pan that moved X below 0 is clamped back the next time the mouse moves.
    if (canvas()->xAxis->range().lower < 0) {
        canvas()->xAxis->setRangeLower(0);
        scheduleRedraw();
    }
}

void BatteryPlot::scheduleRedraw()
{
    if (!redrawTimer_.isActive())
        redrawTimer_.start();
}

void BatteryPlot::redrawNow()
{
    // Stopping the timer lets a direct call also cancel a replot that was already pending.
    redrawTimer_.stop();
    canvas()->replot();
}
