#pragma once
// Operating modes and set values on the console: switching the console into a mode, the
// mode buttons, the apply routine that writes the knob's value to the load (the one road
// by which every static set value reaches it) and the numeric keypad.

#include "console/KeypadEntry.h"

#include <QObject>
#include <functional>

class ConsoleView;
class LoadControl;
class LoadLink;

class ModeController : public QObject {
    Q_OBJECT
public:
    ModeController(LoadLink& link, ConsoleView& view, QObject* parent = nullptr);

    // Makes `mode` the console mode and reconfigures the knob, displays, units and the
    // mode-dependent pages. Sends nothing.
    void SetLoadOperationMode(int mode);

    // A click on a mode button: nothing when the mode is already active; otherwise
    // switch the console, store the parameters and apply the set value (which switches
    // the load).
    void OperationModeClick(int mode);
    void ImageOperationModeCVClick() { OperationModeClick(1); }
    void ImageOperationModeCCClick() { OperationModeClick(2); }
    void ImageOperationModeCRClick() { OperationModeClick(3); }
    void ImageOperationModeCWClick() { OperationModeClick(4); }

    // The apply routine: writes the knob position as the set value of the current mode
    // (through the load control, which keeps the knob showing what was applied).
    void iKnobVCRPPositionChangeFinished();

    // Keypad: key 1..12 as laid out on the panel, the confirm key, the display refresh.
    void ButtonCustomSetValueClick(int key);
    void ButtonCustomSetValueAffirmClick();
    void RefreshAnalogCustomSetValue();
    const KeypadEntry& Keypad() const { return keypad_; }
    // Takes the system decimal separator (SysDecimal) for the separator key.
    void UpdateDecimalSeparator();

    // Shows the reading that belongs to the current mode on the actual-value display.
    void ShowModeReading();

    // How the system parameters are stored after a mode click (WriteSystemPara).
    void SetSystemParaWriter(std::function<void()> writer) { writeSystemPara_ = std::move(writer); }

signals:
    // Hand-over to the mode-dependent pages, emitted in this order by
    // SetLoadOperationMode (ProgramTableMode is set to the new mode between the first
    // and the second).
    void WriteProgramParaRequested();
    void SetProgramParaRequested(int mode);
    void SetHotKeyParaRequested(int mode);
    void SetScanParaRequested(int mode);
    // The I-V curve button is shown only in CV; in other modes the I-V panel is hidden.
    void IVCurveAvailabilityChanged(bool availableInMode);
    void TestEditorRefreshRequested();

private:
    // A value being applied in `mode`: the knob (when the mode is on show) and the
    // set-value displays show it, and the keypad entry is dropped.
    void ShowAppliedValue(int mode, double value);
    // The keypad's note (why the entry is applied other than typed); empty hides it.
    void ShowKeypadNote(const QString& note);
    // With the input on, a switch into `mode` whose stored level would draw more than the
    // load draws now asks first; true when the switch may go ahead.
    bool ConfirmModeSwitch(int mode);

    LoadControl& control_;
    ConsoleView& view_;
    KeypadEntry keypad_;
    std::function<void()> writeSystemPara_;
};
