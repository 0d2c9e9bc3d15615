#pragma once
// The hotkey panel of the QuickSet page: eight buttons, each holding a stored set value
// of the current mode. A left click puts the button's value on the load through the
// console's apply routine; a right press opens the hotkey dialog for that button.

#include <QWidget>
#include <array>

class ConsoleController;
class QFrame;
class SettingButton;

class HotKeyPanel : public QWidget {
    Q_OBJECT
public:
    explicit HotKeyPanel(ConsoleController& console, QWidget* parent = nullptr);

    // Writes the eight captions for `mode` (after every mode switch and the dialog's OK).
    void SetHotKeyPara(int mode);
    // Applies hotkey n (1..8): its caption's number, clamped by the knob, goes out.
    void ButtonHotKeyClick(int n);
    // A right press on hotkey n: the dialog edits it.
    void ButtonHotKeyMouseDown(int n);
    void ModifyHotKeyPara();
    // Captions again in the language now in use (their resistance unit follows it).
    void ChangeLanguage(quint8 language);

    int HotKeyEditIndex = 1;
    std::array<SettingButton*, 8> ButtonHotKey{};
    std::array<QFrame*, 8> PanelHotKey{};

private:
    ConsoleController& console_;
};
