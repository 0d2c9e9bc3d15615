#include "console/ModeController.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/SystemParaFile.h"
#include "app/TimerUtil.h"
#include "app/Waits.h"
#include "console/ConsoleFlags.h"
#include "console/ConsoleModes.h"
#include "console/ConsoleView.h"
#include "console/ModeButton.h"
#include "link/LoadLink.h"
#include "ui/Knob.h"
#include "ui/SevenSegmentDisplay.h"

#include <QPushButton>

namespace {
// Registers of the set values and the command codes that switch the load into a mode.
constexpr quint16 RegisterCV = 0x0A03;
constexpr quint16 RegisterCR = 0x0A07;
constexpr quint16 RegisterCW = 0x0A05;
constexpr quint8 CommandCV = 2;
constexpr quint8 CommandCR = 4;
constexpr quint8 CommandCW = 3;
constexpr quint8 CommandInputOn = 42;
constexpr quint8 CommandInputOff = 43;
constexpr int ApplyWaitMs = 100;

// Keys of the keypad in panel order: a digit, or -1 ESC, or -2 the separator.
constexpr int KeypadKeys[12] = {1, 2, 3, -1, 4, 5, 6, 0, 7, 8, 9, -2};
} // namespace

ModeController::ModeController(LoadLink& link, ConsoleView& view, QObject* parent)
    : QObject(parent)
    , link_(link)
    , view_(view)
    , writeSystemPara_([] { WriteSystemPara(); })
{
    UpdateDecimalSeparator();
    for (int mode = 1; mode <= 4; ++mode)
        connect(view_.ModeButtonFor(mode), &QPushButton::clicked, this, [this, mode] { OperationModeClick(mode); });
    connect(view_.iKnobVCRP, &Knob::positionChangeFinished, this, &ModeController::iKnobVCRPPositionChangeFinished);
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
    if (mode == LoadStatus.Mode)
        return;
    SetLoadOperationMode(mode);
    if (writeSystemPara_)
        writeSystemPara_();
    iKnobVCRPPositionChangeFinished();
}

void ModeController::iKnobVCRPPositionChangeFinished()
{
    if (SetValueBusy)
        return;
    SetValueBusy = true;

    keypad_.clear();
    view_.iAnalogVCRPSetValue->setValue(view_.iKnobVCRP->position());
    view_.iAnalogCustomSetValue->setValue(view_.iAnalogVCRPSetValue->value());

    PollEnabled = false;
    WaitReply(ApplyWaitMs);

    // The wait runs events: a mode click or a mode refresh from the load may have
    // switched the console meanwhile. Mode and value are taken now, so the load never
    // gets one mode's value under another mode's command.
    int mode = ValidMode(LoadStatus.Mode);
    for (;;) {
        const double value = view_.iKnobVCRP->position();
        view_.iAnalogVCRPSetValue->setValue(value);
        view_.iAnalogCustomSetValue->setValue(view_.iAnalogVCRPSetValue->value());
        PresetFor(LoadStatus, mode) = value;
        WriteSetValue(mode, value);
        // A mode click while the value went out switched the console, but its own write
        // was dropped as this routine was busy: the new mode goes out as well, or the
        // load would stay in the old mode while the console shows the new one.
        const int shownMode = ValidMode(LoadStatus.Mode);
        if (shownMode == mode)
            break;
        mode = shownMode;
    }

    PollEnabled = true;
    SetValueBusy = false;
}

void ModeController::WriteSetValue(int mode, double value)
{
    switch (mode) {
    case ModeCV:
        link_.SendLoadWriteXRAMFloat(RegisterCV, CommandCV, value, ApplyWaitMs, ApplyWaitMs);
        break;
    case ModeCC:
        link_.SendLoadWriteCCBlock(ApplyWaitMs, value);
        break;
    case ModeCR:
        link_.SendLoadWriteXRAMFloat(RegisterCR, CommandCR, value, ApplyWaitMs, ApplyWaitMs);
        break;
    case ModeCW: {
        // Entering CW (or leaving a short circuit in CW) with the input on: the load
        // takes the new power only with its input switched off and on around the write.
        const bool rearm = LoadStatus.InputOn && CwRearmPending;
        if (rearm)
            link_.SendLoadWriteCMD(CommandInputOff, ApplyWaitMs);
        link_.SendLoadWriteXRAMFloat(RegisterCW, CommandCW, value, ApplyWaitMs, ApplyWaitMs);
        if (rearm) {
            link_.SendLoadWriteCMD(CommandInputOn, ApplyWaitMs);
            ResetTimer(link_.TimerAutoReadVCRP, false, 0);
        }
        CwRearmPending = false;
        break;
    }
    }
}

void ModeController::ButtonCustomSetValueClick(int key)
{
    if (key < 1 || key > 12)
        return;
    const int meaning = KeypadKeys[key - 1];
    if (meaning >= 0)
        keypad_.appendDigit(meaning);
    else if (meaning == -1)
        keypad_.clear();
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
    view_.iAnalogCustomSetValue->setValue(*value);
}

void ModeController::ButtonCustomSetValueAffirmClick()
{
    keypad_.clear();
    view_.iKnobVCRP->setPosition(view_.iAnalogCustomSetValue->value());
    iKnobVCRPPositionChangeFinished();
}
