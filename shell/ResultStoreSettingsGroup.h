#pragma once
// The "Result store" group of the settings dialog: the result store's own group of fields
// (results/ResultStoreGroup) framed as the dialog's feature groups are. Stored in the
// [ResultStore] section of syscfg.ini; after storing, `apply` gets the new values.

#include "console/settings/SysConfigGroup.h"
#include "results/ResultStoreSettings.h"

#include <functional>

class ResultStoreGroup;

class ResultStoreSettingsGroup : public SysConfigGroup {
    Q_OBJECT
public:
    ResultStoreSettingsGroup(std::function<void(const ResultStoreSettings&)> apply, QWidget* parent = nullptr);

    void Load(const IniFile& file) override;
    QString Validate() override;
    bool Store(IniFile& file) override;
    void ChangeLanguage(quint8 language) override;
    QWidget* FirstInvalidField() override;

    ResultStoreGroup& Fields() { return *fields_; }

private:
    std::function<void(const ResultStoreSettings&)> apply_;
    ResultStoreGroup* fields_;
};
