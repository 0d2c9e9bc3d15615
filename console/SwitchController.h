#pragma once
// The five state switches of the console (PC control, input, short circuit, local keys,
// remote sense) and the lamp row. A switch press sends the new state to the load; the
// shared flags, the switch pictures and the lamps show the new state only once the load
// acknowledged it. While the link is down a press sends nothing and changes nothing but
// the link's "communication failed" message.

#include <QObject>

class ConsoleView;
class LoadControl;
class LoadLink;
class ModeController;
class SwitchImage;

class SwitchController : public QObject {
    Q_OBJECT
public:
    SwitchController(LoadLink& link, ConsoleView& view, ModeController& modes, QObject* parent = nullptr);

    void ImageRemoteStateMouseDown(Qt::MouseButton button);
    void ImageOutputStateMouseDown(Qt::MouseButton button);
    void ImageShortCircuitStateMouseDown(Qt::MouseButton button);
    void ImageRWLockStateMouseDown(Qt::MouseButton button);
    void ImageSenseStateMouseDown(Qt::MouseButton button);

    // Shows a switch in its ON or OFF position.
    static void SetImageControlState(SwitchImage* image, bool on);
    // Shows all five switches from the shared flags (after the link read them).
    void ShowSwitchStates();
    // Mode, sense, trigger and protection lamps from the shared state.
    void RefreshLamps();

private:
    // The frame every switch handler runs in: left button only, nothing while a run holds
    // the load, the switch disabled while the commands go out (the load control pauses
    // polling meanwhile).
    template <typename Action>
    void RunSwitch(SwitchImage* image, Qt::MouseButton button, Action action);

    LoadControl& control_;
    ConsoleView& view_;
};
