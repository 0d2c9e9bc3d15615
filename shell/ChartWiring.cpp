// The chart window and the About box joined to the main window: the chart is created
// once and fed with the monitor samples, gaps, clears and line width; the monitor plots'
// double click and "Display Plot" open it. A right click on the help button (or
// Shift+F1) opens the About box.
#include "charts/AboutForm_unit.h"
#include "charts/DisplayPlot_Unit.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "console/MonitorController.h"
#include "shell/MainForm_unit.h"
#include "ui/MonitorPlot.h"

#include <QAction>
#include <QPushButton>

void TMainForm::BuildChartWindow()
{
    DisplayPlotForm = new TDisplayPlotForm(this);
    MonitorController& monitor = console_->Monitor();
    MonitorPlot* currentPlot = consoleView_->iPlotCurrent;
    // One clock for every plot: a sample has the same X on the monitor plots and here.
    DisplayPlotForm->SetElapsedSource([currentPlot] { return currentPlot->elapsedSeconds(); });
    connect(&monitor, &MonitorController::chartSampleDue, DisplayPlotForm, &TDisplayPlotForm::AddSample);
    connect(&monitor, &MonitorController::chartOutageGap, DisplayPlotForm, &TDisplayPlotForm::AddOutageGap);
    connect(&monitor, &MonitorController::chartResetRequested, DisplayPlotForm, &TDisplayPlotForm::ResetPlotData);
    connect(&monitor, &MonitorController::curveLineWidthChanged, DisplayPlotForm, &TDisplayPlotForm::SetCurveLineWidth);
    DisplayPlotForm->SetResetMonitorPlotDataHandler([this] { console_->ResetMonitorPlotData(); });
    monitor.SetChartWindowHandler([this](int kind) { DisplayPlotForm->ShowPlot(kind); });
}

void TMainForm::BuildAboutBox()
{
    ImageButtonSystemHelp->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ImageButtonSystemHelp, &QWidget::customContextMenuRequested, this, [this] { TAboutForm::Execute(this); });
    auto* about = new QAction(this);
    about->setObjectName(QStringLiteral("ActionAbout"));
    about->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F1));
    connect(about, &QAction::triggered, this, [this] { TAboutForm::Execute(this); });
    addAction(about);
}
