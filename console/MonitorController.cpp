/*
 * Drives the live readouts and both monitor plots from the shared LoadStatus, and repeats every
 * plot event to the chart window through signals. A repeating timer started in the constructor
 * measures the time since the last ShowReadings. The stale_ flag is shared by ShowReadingsLost,
 * ShowReadings and CheckReadingsFresh, so one silence gives one gap until a valid reading clears
 * it. AddOutageGap reads its X from iPlotCurrent, which is why ResetMonitorPlotData gives the
 * other plot the same time origin.
 */
#include "console/MonitorController.h"

#include "app/DataStru.h"
#include "console/ConsoleView.h"
#include "console/ModeController.h"
#include "ui/MonitorPlot.h"
#include "ui/SevenSegmentDisplay.h"

#include <algorithm>
#include <array>

MonitorController::MonitorController(ConsoleView& view, ModeController& modes, QObject* parent)
    : QObject(parent)
    , view_(view)
    , modes_(modes)
{
    connect(view_.iPlotCurrent, &MonitorPlot::clearDataRequested, this, &MonitorController::ResetMonitorPlotData);
    connect(view_.iPlotVRP, &MonitorPlot::clearDataRequested, this, &MonitorController::ResetMonitorPlotData);
    // Checking four times per StaleAfterMs means the readouts go stale between 2000 and about 2500
    // ms after the last reading: the first check at or past 2000 ms fires, and checks come 500 ms
    // apart.
    freshnessCheck_.setInterval(StaleAfterMs / 4);
    connect(&freshnessCheck_, &QTimer::timeout, this, &MonitorController::CheckReadingsFresh);
    freshnessCheck_.start();
}

namespace {
// The four per-mode readouts plus the actual-value display. Marking and clearing staleness both
// walk this one set, so they always cover the same widgets.
std::array<SevenSegmentDisplay*, 5> LiveReadouts(ConsoleView& view)
{
    return {view.iAnalogOperationModeCV, view.iAnalogOperationModeCC, view.iAnalogOperationModeCR,
            view.iAnalogOperationModeCW, view.iAnalogVCRPRealValue};
}
} // namespace

void MonitorController::ShowReadingsLost()
{
    // Once set, CheckReadingsFresh returns early until ShowReadings clears it, so a silence is
    // marked and gapped only once.
    stale_ = true;
    for (SevenSegmentDisplay* display : LiveReadouts(view_))
        display->setStale(true);
}

void MonitorController::ShowReadings()
{
    stale_ = false;
    // Starting the timer here makes it valid from the first reading on. Before any reading, the
    // freshness check never fires.
    sinceReading_.start();
    for (SevenSegmentDisplay* display : LiveReadouts(view_))
        display->setStale(false);
    view_.iAnalogOperationModeCV->setValue(LoadStatus.Voltage);
    view_.iAnalogOperationModeCC->setValue(LoadStatus.Current);
    view_.iAnalogOperationModeCR->setValue(LoadStatus.Resistance);
    view_.iAnalogOperationModeCW->setValue(LoadStatus.Power);
    // Runs after the four readouts are set. The mode controller picks which reading goes on the
    // actual-value display.
    modes_.ShowModeReading();
}

void MonitorController::CheckReadingsFresh()
{
    // A lost link has its own dashes and gap; this covers a load that answers but is not
    // read (a routine holding the line, a paused poll plan).
    if (stale_ || !CommOK || !sinceReading_.isValid() || sinceReading_.elapsed() < StaleAfterMs)
        return;
    // Dashes first, then a gap at the current plot's elapsed time, which is the same X the chart
    // window gets.
    ShowReadingsLost();
    AddOutageGap();
}

void MonitorController::AddPlotSample()
{
    // The current plot uses channel 0. On the other plot, channels 0, 1 and 2 carry voltage,
    // resistance and power, the same order as the signal's arguments.
    view_.iPlotCurrent->addSample(0, LoadStatus.Current);
    view_.iPlotVRP->addSample(0, LoadStatus.Voltage);
    view_.iPlotVRP->addSample(1, LoadStatus.Resistance);
    view_.iPlotVRP->addSample(2, LoadStatus.Power);
    emit chartSampleDue(LoadStatus.Current, LoadStatus.Voltage, LoadStatus.Resistance, LoadStatus.Power);
}

void MonitorController::AddOutageGap()
{
    const double x = view_.iPlotCurrent->elapsedSeconds();
    // A plot with no points, as right after a clear, gets no gap. Channel 0 of the VRP plot stands
    // for all its channels, since AddPlotSample fills them together.
    if (view_.iPlotCurrent->pointCount(0) > 0)
        view_.iPlotCurrent->addGap(0, x);
    if (view_.iPlotVRP->pointCount(0) > 0)
        for (int channel = 0; channel < view_.iPlotVRP->channelCount(); ++channel)
            view_.iPlotVRP->addGap(channel, x);
    emit chartOutageGap(x);
}

void MonitorController::SetCurveLineWidth()
{
    // A stored width of 0 draws at 1, and one of 250 draws at 100.
    const int width = std::clamp(SystemPara.CurveLineWidth, 1, 100);
    view_.iPlotCurrent->setCurveLineWidth(width);
    view_.iPlotVRP->setCurveLineWidth(width);
    emit curveLineWidthChanged(width);
}

void MonitorController::ResetMonitorPlotData()
{
    view_.iPlotCurrent->clearData();
    view_.iPlotVRP->clearData();
    // Both restart from the same moment, so an outage gap placed by the current plot's
    // time falls at the same X on the other.
    view_.iPlotVRP->setTimeOriginMs(view_.iPlotCurrent->timeOriginMs());
    PlotSampleAtOnce = true;
    emit chartResetRequested();
}

void MonitorController::SetChartWindowHandler(std::function<void(int)> handler)
{
    // An empty function clears both plots' handlers instead of being wrapped, so the plots go back
    // to having none.
    if (!handler) {
        view_.iPlotCurrent->setDisplayPlotHandler({});
        view_.iPlotVRP->setDisplayPlotHandler({});
        return;
    }
    // Each lambda keeps its own copy of the handler. The argument tells the chart window which
    // plot asked.
    view_.iPlotCurrent->setDisplayPlotHandler([handler] { handler(0); });
    view_.iPlotVRP->setDisplayPlotHandler([handler] { handler(1); });
}
