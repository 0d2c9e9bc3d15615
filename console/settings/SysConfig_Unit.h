#pragma once
// The system settings dialog: serial port, baud rate, parity and address of the load,
// the interface language, the monitor-curve settings, and per operating mode the
// three knob steps and the mode's limit. OK stores and applies the values through
// ApplySysConfig; Cancel (or Esc, or closing the window) changes nothing. Below its own
// groups the dialog shows the feature groups the host gives (SysConfigGroup): each shows
// its stored section, is checked on OK (a refusal keeps the dialog open, nothing stored)
// and stores its section after the dialog's own settings.

#include "console/settings/ComPortList.h"
#include "console/settings/SysConfigApply.h"

#include <QDialog>
#include <QTimer>
#include <array>
#include <functional>

class QButtonGroup;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedLayout;
class QToolButton;
class SysConfigGroup;
class SysConfigHost;

class TSysConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TSysConfigForm(SysConfigHost& host, QWidget* parent = nullptr);
    ~TSysConfigForm() override;

    // Creates the dialog over `parent`, captions it in the interface language, runs it
    // modally and frees it when it closes.
    static void Execute(QWidget* parent, SysConfigHost& host);

    // Switches the dialog's captions (and the resistance units) to `language`.
    void ChangeLanguage(quint8 language);
    // Shows the mode panel of `page` (0 CV, 1 CC, 2 CR, 3 CW) and marks its tab.
    void SetModePageControlShow(int page);
    // Fills the port box with the ports of this machine.
    void EnumComPorts();
    // The values the fields hold now.
    SysConfigValues FieldValues();
    // The feature groups shown below the dialog's own, in the host's order.
    const QList<SysConfigGroup*>& SettingsGroups() const { return Groups; }

    int SettingsPage = 0;
    QTimer TimerEnumComPorts;   // one shot, 10 ms after creation: the dialog shows first
    // Source of the port list; tests replace it before the timer fires.
    std::function<QList<PortBusKind>()> PortLister = SystemSerialPorts;

protected:
    // A language switch while the dialog is open reaches it at once.
    void changeEvent(QEvent* event) override;

public slots:
    void ButtonOkClick();
    void ButtonCancelClick();
    void LabelSelectModePage1Click();
    void LabelSelectModePage2Click();
    void LabelSelectModePage3Click();
    void LabelSelectModePage4Click();
    void RadioLanguageOptionSet1Click();
    void RadioLanguageOptionSet2Click();
    void TimerEnumComPortsTimer();

private:
    struct ModePanel {
        QWidget* Panel = nullptr;
        QToolButton* Tab = nullptr;      // LabelSelectModePageN
        QFrame* TabMark = nullptr;       // ImageSelectPageN
        std::array<QLabel*, 4> Captions{};
        std::array<QDoubleSpinBox*, 4> Fields{};   // DirectKey, PageUpDown, MouseScroll, MAX
        std::array<QLabel*, 4> Units{};
        bool LimitOpen = false;          // the limit field is not bounded by a known rating
    };

    void BuildControls();
    void FormCreate();
    void SelectModePage(int page);
    void ApplyLanguageOptionEnabling();
    // True when every feature group accepts its values; otherwise the first refusal is
    // shown and the focus goes to the group's field.
    bool FeatureGroupsValid();
    void StoreFeatureGroups();

    SysConfigHost& Host;

    QComboBox* ComboBoxCommPort = nullptr;
    QComboBox* ComboBoxCommBaud = nullptr;
    QComboBox* ComboBoxCommParity = nullptr;
    QSpinBox* SpinEditLoadAddress = nullptr;
    QRadioButton* RadioLanguageOptionSet1 = nullptr;
    QRadioButton* RadioLanguageOptionSet2 = nullptr;
    QRadioButton* RadioLanguageOptionChinese = nullptr;
    QRadioButton* RadioLanguageOptionEnglish = nullptr;
    QDoubleSpinBox* iAnalogCurveTrackRate = nullptr;
    QSpinBox* SpinEditCurveLineWidth = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

    QLabel* LabelComm = nullptr;
    QLabel* LabelComm1 = nullptr;
    QLabel* LabelComm2 = nullptr;
    QLabel* LabelComm3 = nullptr;
    QLabel* LabelComm4 = nullptr;
    QLabel* LabelLanguage = nullptr;
    QLabel* LabelCurve = nullptr;
    QLabel* LabelCurve1 = nullptr;
    QLabel* LabelCurve2 = nullptr;
    QLabel* LabelCurveUnit = nullptr;
    QLabel* LabelLimitNotice = nullptr;

    QButtonGroup* LanguageOptionSetGroup = nullptr;
    QButtonGroup* LanguageOptionGroup = nullptr;
    QStackedLayout* ModePages = nullptr;
    std::array<ModePanel, 4> Modes;
    QList<SysConfigGroup*> Groups;
};
