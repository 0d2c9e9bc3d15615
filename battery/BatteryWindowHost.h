#pragma once
// What the battery window asks of the main window: the console's set value sent again
// (after a run used the load), the program folder (result files, plot files) and the
// battery results query window. The main window implements it; the battery window never
// includes the main window.

#include <QString>

class QWidget;

class BatteryWindowHost {
public:
    virtual ~BatteryWindowHost() = default;
    // The console's apply routine (iKnobVCRPPositionChangeFinished).
    virtual void ResendConsoleSetValue() = 0;
    virtual QString ProgramFolder() const = 0;
    // Opens the battery results query window, modal over `owner`.
    virtual void OpenBatteryReport(QWidget* owner) = 0;
};
