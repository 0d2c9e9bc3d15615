#pragma once
// The "Remote" group of the settings dialog: whether the remote-control server runs, the
// address and port it listens on, who may connect and the idle time-out for silent clients. Stored in the
// [Remote] section of syscfg.ini; after storing, `apply` gets the new values.

#include "console/settings/SysConfigGroup.h"
#include "remote/RemoteSettings.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class RemoteSettingsGroup : public SysConfigGroup {
    Q_OBJECT
public:
    RemoteSettingsGroup(std::function<void(const RemoteSettings&)> apply, QWidget* parent = nullptr);

    void Load(const IniFile& file) override;
    QString Validate() override;
    bool Store(IniFile& file) override;
    void ChangeLanguage(quint8 language) override;
    QWidget* FirstInvalidField() override;

    // The values the fields hold now.
    RemoteSettings FieldValues() const;

private:
    void Show(const RemoteSettings& settings);
    void ApplyEnabling();

    std::function<void(const RemoteSettings&)> apply_;
    QLabel* LabelRemote;
    QCheckBox* CheckBoxRemoteEnabled;
    QLabel* LabelRemoteAddress;
    QLineEdit* EditRemoteAddress;
    QLabel* LabelRemoteAllow;
    QLineEdit* EditRemoteAllow;
    QLabel* LabelRemotePort;
    QSpinBox* SpinEditRemotePort;
    QLabel* LabelRemoteIdleTimeout;
    QSpinBox* SpinEditRemoteIdleTimeout;
    QLabel* LabelRemoteIdleUnit;
};

// Texts of the remote-control parts of the window in either language (`source` marked
// with QT_TRANSLATE_NOOP("RemoteControl", ...)).
QString RemoteControlText(quint8 language, const char* source);
