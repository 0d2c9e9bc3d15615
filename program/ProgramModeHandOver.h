#pragma once
// The LIST program follows the console's mode: on every mode change the table on show is
// stored (and written to the parameter file) and the new mode's table is shown.

class ModeController;
class ProgramEditor;

void ConnectProgramToModes(ModeController& modes, ProgramEditor& editor);
