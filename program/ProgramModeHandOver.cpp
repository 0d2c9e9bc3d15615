/*
 * Connects the mode controller's two requests to the editor: a write request stores the table on
 * show and writes the parameter file, and a set request shows the given mode's table.
 */
#include "program/ProgramModeHandOver.h"

#include "console/ModeController.h"
#include "program/ProgramEditor.h"

void ConnectProgramToModes(ModeController& modes, ProgramEditor& editor)
{
    QObject::connect(&modes, &ModeController::WriteProgramParaRequested, &editor,
                     [&editor] { editor.WriteProgramPara(); });
    QObject::connect(&modes, &ModeController::SetProgramParaRequested, &editor, &ProgramEditor::SetProgramPara);
}
