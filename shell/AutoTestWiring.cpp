// The AutoTest page in the main window: the editor and run controls fill the two test
// panels, the console's mode changes reach the editor, and the page's work joins the
// start-up, language switch and shutdown.
#include "shell/MainForm_unit.h"

#include "autotest/AutoTestPage.h"
#include "autotest/TestResultSink.h"
#include "console/ConsoleController.h"
#include "console/ModeController.h"

#include <QBoxLayout>
#include <QFrame>

void TMainForm::BuildAutoTestPage()
{
    autoTest_ = new AutoTestPage(link_, *console_, *this, PanelTestSetMain, PanelTestRunMain, programFolder_, nullptr, this);
    connect(&console_->Modes(), &ModeController::TestEditorRefreshRequested, autoTest_, &AutoTestPage::RefreshEditorLists);
    // The table and its editor need most of the page's width.
    if (auto* row = qobject_cast<QBoxLayout*>(PanelTestSetMain->parentWidget()->layout())) {
        row->setStretchFactor(PanelTestSetMain, 4);
        row->setStretchFactor(PanelTestRunMain, 1);
    }
}
