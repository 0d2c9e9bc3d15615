// The Program page in the main window: the LIST program editor following the console's
// mode, the run engine on the console's apply routine and the window's lock and gauge,
// and the page's controls in the panels the main window lays out.
#include "shell/MainForm_unit.h"

#include "app/DataStru.h"
#include "console/ConsoleController.h"
#include "program/ProgramEditor.h"
#include "program/ProgramModeHandOver.h"
#include "program/ProgramPage.h"
#include "program/ProgramRunEngine.h"

#include <QBoxLayout>
#include <QFrame>

void TMainForm::BuildProgramPage()
{
    programEditor_ = new ProgramEditor(ProgramPara, this);
    ConnectProgramToModes(console_->Modes(), *programEditor_);
    programEngine_ = new ProgramRunEngine(*programEditor_, link_, *this, this);
    programPage_ = new ProgramPage(*programEditor_, *programEngine_, PanelProgramSetMain, PanelProgramRunMain,
                                   PanelProgramRunOption, PanelProgramPreview, this);
    // The grid with its editor and the preview share the page; the run panel needs little.
    if (auto* row = qobject_cast<QBoxLayout*>(PanelProgramSetMain->parentWidget()->layout())) {
        row->setStretchFactor(PanelProgramSetMain, 5);
        row->setStretchFactor(PanelProgramRunMain, 2);
        row->setStretchFactor(PanelProgramPreview, 5);
    }
}

void TMainForm::StopProgramRun()
{
    if (programEngine_)
        programEngine_->ButtonProgramStopClick();
}

void TMainForm::StoreProgramTable()
{
    if (programEditor_)
        programEditor_->StoreTableOnShow();
}
