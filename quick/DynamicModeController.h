#pragma once
// Dynamic (transient) mode on the load: starting one of the three stored settings, single
// triggers, the trigger-mode choice, and the stop that puts the console's static value
// back on the load. Windowless: the panel shows what this decides (started / stopped).

#include "control/OwnerLease.h"

#include <QList>
#include <QObject>

class ConsoleController;
class FeatureHost;
class LoadControl;
class LoadLink;
class QWidget;

class DynamicModeController : public QObject {
    Q_OBJECT
public:
    enum class StartResult { Started, NoLink, Declined };

    DynamicModeController(LoadLink& link, ConsoleController& console, FeatureHost& host, QObject* parent = nullptr);

    // Controls that stay usable while the console is locked for a transient.
    void SetKeptControls(const QList<QWidget*>& keep) { keep_ = keep; }

    // Starts setting 1..3 on the load: link check, the load's owner (refused with a
    // message while another run holds it), the input-on question when the input is off,
    // console lock, the parameter frame and the start command.
    StartResult SetLoadDynamicMode(int index);
    // One trigger pulse (pulse and toggle modes).
    void ButtonDynamicTriggerClick();
    // Ends the transient: unlocks the console and applies its static set value.
    void ButtonDynamicStopClick();
    // The trigger-mode choice 0..2: stored and written only when it changes. True when written.
    bool SelectTriggerMode(int mode);

    bool IsRunning() const { return runningIndex_ > 0; }
    int RunningIndex() const { return runningIndex_; }

signals:
    void started(int index);   // the running look: the setting's row shows its lamp
    void stopped();            // back to idle

private:
    LoadLink& link_;
    LoadControl& control_;
    OwnerLease lease_;
    ConsoleController& console_;
    FeatureHost& host_;
    QList<QWidget*> keep_;
    int runningIndex_ = 0;
    bool starting_ = false;   // a start is waiting for the line or the operator
};
