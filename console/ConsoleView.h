#pragma once
// The operator console: mode buttons, set-value knob and displays, numeric keypad, live
// readouts, the five state switches, the lamp row and the two monitor plots. It only
// shows things; ConsoleController decides what they mean. Controls carry the names the
// rest of the program looks them up by (findChild), e.g. iKnobVCRP, PanelControlStateMain.

#include "console/LampRules.h"

#include <QWidget>
#include <array>

class Knob;
class Lamp;
class ModeButton;
class MonitorPlot;
class QFrame;
class QLabel;
class QPushButton;
class SevenSegmentDisplay;
class SwitchImage;

class ConsoleView : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleView(QWidget* parent = nullptr);

    // Applies the texts of the current translation (Chinese when InstallLanguage(0)
    // ran, English otherwise) and the resistance unit in ResistanceUnit.
    void ChangeLanguage(quint8 language);

    // Mode buttons: the lit one is `mode` (1 CV .. 4 CW).
    void ShowModeSelection(int mode);
    // Unit texts and colours of the mode on the knob and the set/actual/keypad displays.
    void ShowModeUnits(int mode);
    int shownMode() const { return shownMode_; }
    void ShowLamps(const LampStates& lamps);
    // Mode buttons by mode number, 1..4.
    ModeButton* ModeButtonFor(int mode) const { return modeButtons_.at(mode - 1); }

    // Set value and mode.
    QFrame* PanelOperationModeMain;
    ModeButton* ImageOperationModeCV;
    ModeButton* ImageOperationModeCC;
    ModeButton* ImageOperationModeCR;
    ModeButton* ImageOperationModeCW;
    Knob* iKnobVCRP;
    SevenSegmentDisplay* iAnalogVCRPSetValue;
    SevenSegmentDisplay* iAnalogVCRPRealValue;
    QLabel* LabelVCRPSetValue;
    QLabel* LabelVCRPSetUnit;
    QLabel* LabelVCRPRealValue;
    QLabel* LabelVCRPRealUnit;
    QLabel* LabelVCRPNotice;

    // Keypad: ButtonCustomSetValue[0] is ButtonCustomSetValue1 ... [11] the separator key.
    QFrame* PanelCustomSetValueMain;
    SevenSegmentDisplay* iAnalogCustomSetValue;
    QLabel* LabelCustomSetUnit;
    // Says why the keypad entry will be applied other than typed (above the maximum);
    // hidden while the entry is applied as typed.
    QLabel* LabelCustomSetNote;
    std::array<QPushButton*, 12> ButtonCustomSetValue;
    QPushButton* ButtonCustomSetValueAffirm;

    // Readouts.
    SevenSegmentDisplay* iAnalogOperationModeCV;
    SevenSegmentDisplay* iAnalogOperationModeCC;
    SevenSegmentDisplay* iAnalogOperationModeCR;
    SevenSegmentDisplay* iAnalogOperationModeCW;
    QLabel* LabelOperationModeCV;
    QLabel* LabelOperationModeCC;
    QLabel* LabelOperationModeCR;
    QLabel* LabelOperationModeCW;
    QLabel* LabelOperationModeCRUnit;

    // Switches.
    QFrame* PanelControlStateMain;
    SwitchImage* ImageRemoteState;
    SwitchImage* ImageOutputState;
    SwitchImage* ImageShortCircuitState;
    SwitchImage* ImageRWLockState;
    SwitchImage* ImageSenseState;

    // Lamps.
    QFrame* PanelLampMain;
    Lamp* iLedRV;
    Lamp* iLedOV;
    Lamp* iLedOC;
    Lamp* iLedOP;
    Lamp* iLedOT;
    Lamp* iLedCV;
    Lamp* iLedCC;
    Lamp* iLedCR;
    Lamp* iLedCW;
    Lamp* iLedTran;
    Lamp* iLedTrigger;
    Lamp* iLedSense;
    Lamp* iLedUnreg;

    // Monitor plots.
    MonitorPlot* iPlotCurrent;
    MonitorPlot* iPlotVRP;

protected:
    void changeEvent(QEvent* event) override;

private:
    QFrame* buildSetValueArea();
    QFrame* buildKeypad();
    QFrame* buildReadouts();
    QFrame* buildSwitches();
    QFrame* buildLamps();
    void buildPlots();
    void retranslate();

    std::array<ModeButton*, 4> modeButtons_{};
    int shownMode_ = 2;
};
