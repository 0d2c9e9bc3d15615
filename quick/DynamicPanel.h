#pragma once
// The dynamic-mode panel of the QuickSet page: three setting rows (a button that starts
// the setting; while it runs, a lamp and the setting's text in its place), the trigger
// mode choice, and the trigger and stop buttons.

#include <QWidget>
#include <array>

class DynamicModeController;
class Lamp;
class QFrame;
class QLabel;
class QPushButton;
class QRadioButton;
class SettingButton;

class DynamicPanel : public QWidget {
    Q_OBJECT
public:
    explicit DynamicPanel(DynamicModeController& controller, QWidget* parent = nullptr);

    // Captions, row texts and the trigger choice from the stored record. (The row's
    // layout keeps the running lamp and text centred at every width.)
    void SetDynamicPara();
    void ButtonDynamicClick(int index);
    void ButtonDynamicMouseDown(int index);
    void ModifyDynamicPara();
    void RadioButtonDynamicOption1Click();
    void ChangeLanguage(quint8 language);

    int DynamicEditIndex = 1;

    QLabel* LabelDynamicTitle = nullptr;
    std::array<QFrame*, 3> PanelDynamic{};
    std::array<SettingButton*, 3> ButtonDynamic{};
    std::array<Lamp*, 3> ImageDynamicON{};
    std::array<QLabel*, 3> LabelDynamicON{};
    QFrame* PanelDynamicOption = nullptr;
    QLabel* LabelDynamicOption = nullptr;
    QRadioButton* RadioButtonDynamicOption1 = nullptr;
    QRadioButton* RadioButtonDynamicOption2 = nullptr;
    QRadioButton* RadioButtonDynamicOption3 = nullptr;
    QFrame* PanelDynamicTrigger = nullptr;
    QPushButton* ButtonDynamicTrigger = nullptr;
    QFrame* PanelDynamicStop = nullptr;
    QPushButton* ButtonDynamicStop = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void ShowRunning(int index);
    void ShowIdle();

    DynamicModeController& controller_;
    std::array<QWidget*, 3> runningLook_{};
};
