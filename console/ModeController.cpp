#include "console/ModeController.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/NumberText.h"
#include "app/SystemParaFile.h"
#include "app/TimerUtil.h"
#include "app/Waits.h"
#include "control/ConsoleModes.h"
#include "control/ConsoleFlags.h"
#include "control/LoadControl.h"
#include "control/ModeSwitchRisk.h"
#include "console/ConsoleView.h"
#include "console/ModeButton.h"
#include "link/LoadLink.h"
#include "ui/Knob.h"
#include "ui/SevenSegmentDisplay.h"

#include <QLabel>
#include <QPushButton>

namespace {
// Keys of the keypad in panel order: a digit, or -1 ESC, or -2 the separator.
constexpr int KeypadKeys[12] = {1, 2, 3, -1, 4, 5, 6, 0, 7, 8, 9, -2};
} // namespace

ModeController::ModeController(LoadLink& link, ConsoleView& view, QObject* parent)
    : QObject(parent)
    , control_(LoadControl::Of(link))
    , view_(view)
    , writeSystemPara_([] { WriteSystemPara(); })
{
    UpdateDecimalSeparator();
    for (int mode = 1; mode <= 4; ++mode)
        connect(view_.ModeButtonFor(mode), &QPushButton::clicked, this, [this, mode] { OperationModeClick(mode); });
    // The operator's knob drives the load only while no run holds it.
    connect(view_.iKnobVCRP, &Knob::positionChangeFinished, this, [this] {
        if (control_.ConsoleMayDrive() && !control_.Link().MessageDlgCommFailed())
            iKnobVCRPPositionChangeFinished();
        else
            view_.iKnobVCRP->setPosition(PresetFor(LoadStatus, LoadStatus.Mode));   // back to what was applied
    });
    // The console shows what is applied, whoever applies it.
    control_.SetConsoleValueSource([this](int) { return view_.iKnobVCRP->position(); });
    connect(&control_, &LoadControl::setValueApplying, this, &ModeController::ShowAppliedValue);
    connect(&control_, &LoadControl::modeSelectRequested, this, &ModeController::SetLoadOperationMode);
    for (int key = 1; key <= 12; ++key)
        connect(view_.ButtonCustomSetValue[key - 1], &QPushButton::clicked, this, [this, key] { ButtonCustomSetValueClick(key); });
    connect(view_.ButtonCustomSetValueAffirm, &QPushButton::clicked, this, &ModeController::ButtonCustomSetValueAffirmClick);
}

void ModeController::UpdateDecimalSeparator()
{
    const QString separator = SysDecimal.isEmpty() ? QStringLiteral(".") : SysDecimal;
    keypad_.setSeparator(separator);
    view_.ButtonCustomSetValue[11]->setText(separator);
    view_.ButtonCustomSetValue[11]->setAccessibleName(separator);
}

void ModeController::SetLoadOperationMode(int mode)
{
    mode = ValidMode(mode);
    // The separator key shows the system separator read at start-up (read before the
    // first mode switch, possibly after this controller was built).
    if (keypad_.separator() != SysDecimal && !SysDecimal.isEmpty())
        UpdateDecimalSeparator();
    QWidget* window = view_.window();
    const bool drawing = window->updatesEnabled();
    window->setUpdatesEnabled(false);

    if (LoadStatus.Mode != ModeCW && mode == ModeCW)
        CwRearmPending = true;
    LoadStatus.Mode = quint8(mode);

    view_.ShowModeSelection(mode);

    const KnobSettings knob = KnobSettingsFor(mode);
    view_.iKnobVCRP->setKeyStep(knob.keyStep);
    view_.iKnobVCRP->setPageStep(knob.pageStep);
    view_.iKnobVCRP->setWheelStep(knob.wheelStep);
    view_.iKnobVCRP->setMaximum(knob.maximum);
    view_.iKnobVCRP->setPosition(PresetFor(LoadStatus, mode));

    ShowModeReading();
    view_.ShowModeUnits(mode);

    view_.iAnalogVCRPSetValue->setValue(view_.iKnobVCRP->position());
    view_.iAnalogCustomSetValue->setValue(view_.iKnobVCRP->position());
    keypad_.clear();
    ShowKeypadNote(QString());

    // Hand over to the pages that keep something per mode.
    emit WriteProgramParaRequested();
    ProgramTableMode = quint8(mode);
    emit SetProgramParaRequested(mode);
    emit SetHotKeyParaRequested(mode);
    emit SetScanParaRequested(mode);
    emit IVCurveAvailabilityChanged(mode == ModeCV);
    emit TestEditorRefreshRequested();

    window->setUpdatesEnabled(drawing);
}

void ModeController::ShowModeReading()
{
    view_.iAnalogVCRPRealValue->setDecimals(ReadingDecimals(LoadStatus.Mode));
    view_.iAnalogVCRPRealValue->setValue(ReadingFor(LoadStatus, LoadStatus.Mode));
}

void ModeController::OperationModeClick(int mode)
{
    mode = ValidMode(mode);
    if (mode == LoadStatus.Mode || !control_.ConsoleMayDrive())
        return;
    // With the link down the load cannot switch: the buttons keep showing its mode.
    if (control_.Link().MessageDlgCommFailed())
        return;
    // With the input on, the new mode's stored level goes to the load at once: asked
    // first when it would draw more than the load draws now.
    if (!ConfirmModeSwitch(mode))
        return;
    // An apply on the line already (a knob change going out) sends the new mode itself
    // once its own write is through; this click's write is dropped meanwhile.
    const bool applyRunning = control_.IsApplying();
    const int previousMode = ValidMode(LoadStatus.Mode);
    const bool previousRearm = CwRearmPending;
    SetLoadOperationMode(mode);
    const RequestOutcome outcome = control_.ApplyFromSource([this](int) { return view_.iKnobVCRP->position(); });
    if (!outcome.Ok() && !applyRunning && ValidMode(LoadStatus.Mode) == mode) {
        // The load did not take the mode: the console goes back to the mode the load has.
        SetLoadOperationMode(previousMode);
        CwRearmPending = previousRearm;
        return;
    }
    if (writeSystemPara_)
        writeSystemPara_();
}

bool ModeController::ConfirmModeSwitch(int mode)
{
    if (!LoadStatus.InputOn)
        return true;
    const double level = LoadControl::ClampSetValue(mode, PresetFor(LoadStatus, mode));
    if (!ModeSwitchDrawsMore(mode, level, LoadStatus.Voltage, LoadStatus.Current))
        return true;
    const QString question =
        tr("The input is ON. Switching to %1 applies %2 %3 at once, which may draw more current than now.\n"
           "Switch to %1?")
            .arg(ModeName(mode), FloatToSysText(level), ModeUnit(mode));
    return ShowMessage(MessageKind::Confirmation, question) == MessageAnswer::Yes;
}

void ModeController::iKnobVCRPPositionChangeFinished()
{
    control_.ApplyFromSource([this](int) { return view_.iKnobVCRP->position(); });
}

void ModeController::ShowAppliedValue(int mode, double value)
{
    keypad_.clear();
    ShowKeypadNote(QString());
    if (mode == ValidMode(LoadStatus.Mode))
        view_.iKnobVCRP->setPosition(value);
    view_.iAnalogVCRPSetValue->setValue(view_.iKnobVCRP->position());
    view_.iAnalogCustomSetValue->setValue(view_.iAnalogVCRPSetValue->value());
}

void ModeController::ButtonCustomSetValueClick(int key)
{
    if (key < 1 || key > 12)
        return;
    const int meaning = KeypadKeys[key - 1];
    if (meaning >= 0)
        keypad_.appendDigit(meaning);
    else if (meaning == -1) {
        keypad_.clear();
        ShowKeypadNote(QString());
    }
    else
        keypad_.appendSeparator();
    RefreshAnalogCustomSetValue();
}

void ModeController::RefreshAnalogCustomSetValue()
{
    const std::optional<double> value = keypad_.value();
    if (!value) {
        // The entry stays as typed; ESC clears it.
        MyErrorProc(keypad_.conversionError());
        return;
    }
    // The entry shows what will be applied: a value above the mode's maximum is applied
    // as the maximum, and the note says why.
    const int mode = ValidMode(LoadStatus.Mode);
    view_.iAnalogCustomSetValue->setValue(LoadControl::ClampSetValue(mode, *value));
    ShowKeypadNote(AboveMaximumNote(mode, *value));
}

void ModeController::ShowKeypadNote(const QString& note)
{
    view_.LabelCustomSetNote->setText(note);
    view_.LabelCustomSetNote->setVisible(!note.isEmpty());
}

void ModeController::ButtonCustomSetValueAffirmClick()
{
    // With the link down the entry stays, and the operator is told why nothing changed.
    if (!control_.ConsoleMayDrive() || control_.Link().MessageDlgCommFailed())
        return;
    keypad_.clear();
    view_.iKnobVCRP->setPosition(view_.iAnalogCustomSetValue->value());
    iKnobVCRPPositionChangeFinished();
}
