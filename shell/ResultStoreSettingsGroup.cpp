/*
 * Puts a ResultStoreGroup, without a frame or margins of its own, inside the settings group. Load,
 * Validate, ChangeLanguage and FirstInvalidField are passed on to it. Store fills an empty station
 * name with DefaultStationName, writes the settings, and then hands the same values to `apply_`,
 * whatever the write returned.
 */
#include "shell/ResultStoreSettingsGroup.h"

#include "app/DataStru.h"
#include "results/ResultStoreGroup.h"

#include <QVBoxLayout>

ResultStoreSettingsGroup::ResultStoreSettingsGroup(std::function<void(const ResultStoreSettings&)> apply, QWidget* parent)
    : SysConfigGroup(parent), apply_(std::move(apply)), fields_(new ResultStoreGroup(this))
{
    setObjectName(QStringLiteral("PanelResultStoreMain"));
    // This frame is the group's; the fields inside need none of their own.
    fields_->setFrameShape(QFrame::NoFrame);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fields_);
}

void ResultStoreSettingsGroup::Load(const IniFile& file)
{
    fields_->Load(ReadResultStoreSettings(file));
}

QString ResultStoreSettingsGroup::Validate()
{
    return fields_->Validate(UILanguage);
}

bool ResultStoreSettingsGroup::Store(IniFile& file)
{
    ResultStoreSettings settings = fields_->Settings();
    // An empty station is replaced before both the write and the callback, so neither sees an
    // empty name.
    if (settings.Station.isEmpty())
        settings.Station = DefaultStationName();
    const bool stored = WriteResultStoreSettings(file, settings);
    if (apply_)
        apply_(settings);
    return stored;
}

void ResultStoreSettingsGroup::ChangeLanguage(quint8 language)
{
    fields_->ChangeLanguage(language);
}

QWidget* ResultStoreSettingsGroup::FirstInvalidField()
{
    return fields_->FirstInvalidField();
}
