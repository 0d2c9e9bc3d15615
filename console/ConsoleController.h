#pragma once
// Binds the console view to the link and the shared state: the mode and set-value
// logic, the switches and lamps, the readouts and plots. Other parts of the program
// reach the console through it (the apply routine, SetLoadOperationMode, the plots'
// reset and line width).

#include <QObject>

class ConsoleView;
class LoadControl;
class LoadLink;
class ModeController;
class MonitorController;
class SwitchController;

class ConsoleController : public QObject {
    Q_OBJECT
public:
    // Builds the console's logic on the view and attaches it to the link's signals.
    ConsoleController(LoadLink& link, ConsoleView& view, QObject* parent = nullptr);
    ~ConsoleController() override;

    // Connects the console to the link's signals (readings, plot samples, outage gap,
    // lamp refresh, switch states, mode refresh, protection). Done by the constructor;
    // a second call does nothing.
    void AttachLinkSignals();

    ModeController& Modes() { return *modes_; }
    SwitchController& Switches() { return *switches_; }
    MonitorController& Monitor() { return *monitor_; }
    ConsoleView& View() { return view_; }
    // The load control the console is a view on.
    LoadControl& Control();

    // The entry points other features call, under the names the whole program uses.
    void SetLoadOperationMode(int mode);
    void iKnobVCRPPositionChangeFinished();
    void SetCurveLineWidth();
    void ResetMonitorPlotData();
    // Applies the language's texts (after InstallLanguage and ResistanceUnit were set).
    void ChangeLanguage(quint8 language);

private:
    LoadLink& link_;
    ConsoleView& view_;
    ModeController* modes_;
    SwitchController* switches_;
    MonitorController* monitor_;
    bool attached_ = false;
};
