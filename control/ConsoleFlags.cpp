/*
 * Defines the apply routine's shared flags, both starting false, and clears them together.
 */
#include "control/ConsoleFlags.h"

bool SetValueBusy = false;
bool CwRearmPending = false;

void ResetConsoleFlags()
{
    SetValueBusy = false;
    CwRearmPending = false;
}
