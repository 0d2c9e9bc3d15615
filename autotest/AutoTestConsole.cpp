/*
 * Passes the auto-test's requests to the console controller: showing the output switch and running
 * the console's apply routine.
 */
#include "autotest/AutoTestConsole.h"

#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "console/SwitchController.h"

void ConsoleForAutoTest::ShowOutputSwitch(bool on)
{
    SwitchController::SetImageControlState(console_.View().ImageOutputState, on);
}

void ConsoleForAutoTest::ApplyConsoleSetValue()
{
    console_.iKnobVCRPPositionChangeFinished();
}
