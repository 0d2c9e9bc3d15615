#pragma once
// A group of settings that a feature adds to the system settings dialog. The feature owns
// its section of syscfg.ini; the dialog only lays the group out below its own groups, has
// it show the stored values, checks it when the operator presses OK (a message keeps the
// dialog open) and has it store its values once the dialog's own settings are taken over.
// Groups come from SysConfigHost::CreateSettingsGroups.

#include <QFrame>
#include <QString>

class IniFile;

class SysConfigGroup : public QFrame {
    Q_OBJECT
public:
    explicit SysConfigGroup(QWidget* parent = nullptr);

    // Shows the values stored in the group's section of `file` (defaults when missing).
    virtual void Load(const IniFile& file) = 0;
    // Empty when the values entered can be stored; otherwise why not, in the interface
    // language (UILanguage). Called on OK before anything is stored.
    virtual QString Validate() = 0;
    // Writes the group's section to `file` and applies the values. Only called after
    // Validate() returned empty. False when the file refused the values.
    virtual bool Store(IniFile& file) = 0;
    // Switches the group's captions to `language` (0 Chinese, 1 English).
    virtual void ChangeLanguage(quint8 language) = 0;
    // The control to put the focus on when Validate() refused the values.
    virtual QWidget* FirstInvalidField() { return nullptr; }
};
