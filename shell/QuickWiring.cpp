// The quick functions placed on the QuickSet page of the main window.
#include "shell/MainForm_unit.h"

#include "console/ConsoleView.h"
#include "quick/QuickSetPage.h"
#include "ui/MonitorPlot.h"

#include <QFrame>

void TMainForm::BuildQuickFunctions()
{
    QuickSetPage::Panels panels{PanelHotKeyMain, PanelDynamicMain, PanelVoltageScanMain, PanelVoltageScanIV,
                                {consoleView_->iPlotCurrent, consoleView_->iPlotVRP}};
    quick_ = new QuickSetPage(link_, *console_, *this, panels, this);
}
