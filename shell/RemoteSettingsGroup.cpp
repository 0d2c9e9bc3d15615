/*
 * Builds the remote-control group of the settings dialog and moves its values between the widgets,
 * the ini file and the running program. Load reads the stored settings and Show copies them into
 * the checkbox, the two line edits and the two spin boxes. FieldValues reads them back, and
 * Validate and Store both work from it. Store writes the values and then hands them to the
 * `apply_` callback. ApplyEnabling enables or disables the fields to match the checkbox.
 * ChangeLanguage sets every caption, tooltip and accessible name, because the constructor leaves
 * all text empty except the unit label.
 */
#include "shell/RemoteSettingsGroup.h"

#include "app/DataStru.h"
#include "app/IniFile.h"
#include "remote/RemoteAccess.h"
#include "ui/Language.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The captions stay untranslated source strings. ChangeLanguage looks each one up at run time
// through RemoteControlText, so the "RemoteControl" context here must match the context that
// function passes.
const char* const CaptionRemote = QT_TRANSLATE_NOOP("RemoteControl", "Remote");
const char* const CaptionEnabled = QT_TRANSLATE_NOOP("RemoteControl", "Remote control (SCPI over TCP)");
const char* const CaptionAddress = QT_TRANSLATE_NOOP("RemoteControl", "Address");
const char* const CaptionPort = QT_TRANSLATE_NOOP("RemoteControl", "Port");
const char* const CaptionIdleTimeout = QT_TRANSLATE_NOOP("RemoteControl", "Idle time-out");
const char* const CaptionAllow = QT_TRANSLATE_NOOP("RemoteControl", "Allowed clients");
const char* const AllowHint = QT_TRANSLATE_NOOP(
    "RemoteControl", "Addresses or subnets that may connect, e.g. 192.168.10.0/24, 10.1.2.3; empty: this computer only.");
const char* const AllowEmpty = QT_TRANSLATE_NOOP("RemoteControl", "this machine only");
const char* const AddressHint =
    QT_TRANSLATE_NOOP("RemoteControl", "127.0.0.1 accepts scripts on this computer only; another address lets the network in.");

// The label is created empty; its text arrives only with ChangeLanguage.
QLabel* NamedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Every caption of this group and of the main window's remote indicators passes through here, with
// the same translation name and context.
QString RemoteControlText(quint8 language, const char* source)
{
    return TextInLanguage(language, "remote_zh_CN", "RemoteControl", source);
}

RemoteSettingsGroup::RemoteSettingsGroup(std::function<void(const RemoteSettings&)> apply, QWidget* parent)
    : SysConfigGroup(parent), apply_(std::move(apply))
{
    setObjectName(QStringLiteral("PanelRemoteMain"));
    LabelRemote = NamedLabel("LabelRemote", this);
    QFont bold = LabelRemote->font();
    bold.setBold(true);
    LabelRemote->setFont(bold);
    CheckBoxRemoteEnabled = new QCheckBox(this);
    CheckBoxRemoteEnabled->setObjectName(QStringLiteral("CheckBoxRemoteEnabled"));
    LabelRemoteAddress = NamedLabel("LabelRemoteAddress", this);
    EditRemoteAddress = new QLineEdit(this);
    EditRemoteAddress->setObjectName(QStringLiteral("EditRemoteAddress"));
    EditRemoteAddress->setMaxLength(64);
    LabelRemoteAllow = NamedLabel("LabelRemoteAllow", this);
    EditRemoteAllow = new QLineEdit(this);
    EditRemoteAllow->setObjectName(QStringLiteral("EditRemoteAllow"));
    EditRemoteAllow->setMaxLength(512);
    // A buddy lets the label's mnemonic move focus to its field. The buddies of the other labels
    // are set further down.
    LabelRemoteAllow->setBuddy(EditRemoteAllow);
    LabelRemotePort = NamedLabel("LabelRemotePort", this);
    SpinEditRemotePort = new QSpinBox(this);
    SpinEditRemotePort->setObjectName(QStringLiteral("SpinEditRemotePort"));
    // Port 0 is excluded, so a stored port always fits the quint16 that listening takes.
    SpinEditRemotePort->setRange(1, 65535);
    SpinEditRemotePort->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelRemoteIdleTimeout = NamedLabel("LabelRemoteIdleTimeout", this);
    SpinEditRemoteIdleTimeout = new QSpinBox(this);
    SpinEditRemoteIdleTimeout->setObjectName(QStringLiteral("SpinEditRemoteIdleTimeout"));
    // Show relies on this range: QSpinBox::setValue clamps a stored time-out outside it to the
    // nearest bound.
    SpinEditRemoteIdleTimeout->setRange(RemoteSettings::MinIdleTimeoutS, RemoteSettings::MaxIdleTimeoutS);
    SpinEditRemoteIdleTimeout->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelRemoteIdleUnit = NamedLabel("LabelRemoteIdleUnit", this);
    LabelRemoteIdleUnit->setText(QStringLiteral("S"));
    LabelRemoteAddress->setBuddy(EditRemoteAddress);
    LabelRemotePort->setBuddy(SpinEditRemotePort);
    LabelRemoteIdleTimeout->setBuddy(SpinEditRemoteIdleTimeout);
    // Toggling the checkbox enables or disables the fields at once. Show also calls ApplyEnabling
    // directly, because setChecked with an unchanged value emits no toggled signal.
    connect(CheckBoxRemoteEnabled, &QCheckBox::toggled, this, &RemoteSettingsGroup::ApplyEnabling);

    // Labels sit in column 0. The address edit spans columns 1–2 and the allow list spans columns
    // 1–3. The stretch on column 3 takes the spare width, so the spin boxes keep their natural
    // size.
    auto* grid = new QGridLayout(this);
    grid->addWidget(LabelRemote, 0, 0, 1, 3);
    grid->addWidget(CheckBoxRemoteEnabled, 1, 0, 1, 3);
    grid->addWidget(LabelRemoteAddress, 2, 0);
    grid->addWidget(EditRemoteAddress, 2, 1, 1, 2);
    grid->addWidget(LabelRemoteAllow, 3, 0);
    grid->addWidget(EditRemoteAllow, 3, 1, 1, 3);
    grid->addWidget(LabelRemotePort, 4, 0);
    grid->addWidget(SpinEditRemotePort, 4, 1);
    grid->addWidget(LabelRemoteIdleTimeout, 5, 0);
    grid->addWidget(SpinEditRemoteIdleTimeout, 5, 1);
    grid->addWidget(LabelRemoteIdleUnit, 5, 2);
    grid->setColumnStretch(3, 1);
    // The fields show the default settings and the matching enabled state until Load replaces
    // them.
    Show(RemoteSettings{});
}

void RemoteSettingsGroup::Load(const IniFile& file)
{
    Show(ReadRemoteSettings(file));
}

// Load and the constructor both fill the widgets through this method, so the enabled state is
// always redone at the end.
void RemoteSettingsGroup::Show(const RemoteSettings& settings)
{
    CheckBoxRemoteEnabled->setChecked(settings.Enabled);
    EditRemoteAddress->setText(settings.Address);
    EditRemoteAllow->setText(settings.Allow);
    SpinEditRemotePort->setValue(settings.Port);
    SpinEditRemoteIdleTimeout->setValue(settings.IdleTimeoutS);
    ApplyEnabling();
}

RemoteSettings RemoteSettingsGroup::FieldValues() const
{
    RemoteSettings settings;
    settings.Enabled = CheckBoxRemoteEnabled->isChecked();
    // Surrounding blanks are dropped from both texts, so validation and storing see the same
    // string.
    settings.Address = EditRemoteAddress->text().trimmed();
    settings.Allow = EditRemoteAllow->text().trimmed();
    settings.Port = SpinEditRemotePort->value();
    settings.IdleTimeoutS = SpinEditRemoteIdleTimeout->value();
    return settings;
}

// The current field values are checked by RemoteSettingsProblem in the interface language, and its
// text is returned as is.
QString RemoteSettingsGroup::Validate()
{
    return RemoteSettingsProblem(FieldValues(), UILanguage);
}

// The allow edit is returned only when the address normalizes but the allow list does not parse.
// In every other case the address edit is returned.
QWidget* RemoteSettingsGroup::FirstInvalidField()
{
    if (NormalizedListenAddress(EditRemoteAddress->text()) && !RemoteAccess::Parse(EditRemoteAllow->text()))
        return EditRemoteAllow;
    return EditRemoteAddress;
}

// `apply_` runs whatever WriteRemoteSettings returns, so the running server takes the new values
// even when the write fails; the return value reports only the write.
bool RemoteSettingsGroup::Store(IniFile& file)
{
    const RemoteSettings settings = FieldValues();
    const bool stored = WriteRemoteSettings(file, settings);
    if (apply_)
        apply_(settings);
    return stored;
}

void RemoteSettingsGroup::ApplyEnabling()
{
    const bool on = CheckBoxRemoteEnabled->isChecked();
    // The title and the checkbox are left out; the checkbox must stay usable so the user can
    // switch remote control back on.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelRemoteAddress, EditRemoteAddress, LabelRemoteAllow,
                                                      EditRemoteAllow, LabelRemotePort,
                                                      SpinEditRemotePort, LabelRemoteIdleTimeout,
                                                      SpinEditRemoteIdleTimeout, LabelRemoteIdleUnit})
        w->setEnabled(on);
}

void RemoteSettingsGroup::ChangeLanguage(quint8 language)
{
    const auto text = [language](const char* source) { return RemoteControlText(language, source); };
    LabelRemote->setText(text(CaptionRemote));
    CheckBoxRemoteEnabled->setText(text(CaptionEnabled));
    LabelRemoteAddress->setText(text(CaptionAddress));
    LabelRemotePort->setText(text(CaptionPort));
    LabelRemoteIdleTimeout->setText(text(CaptionIdleTimeout));
    LabelRemoteAllow->setText(text(CaptionAllow));
    EditRemoteAllow->setToolTip(text(AllowHint));
    EditRemoteAllow->setPlaceholderText(text(AllowEmpty));
    // Accessible names are copied from the labels after the labels get their new text, so this
    // order keeps both in the same language.
    EditRemoteAllow->setAccessibleName(LabelRemoteAllow->text());
    EditRemoteAddress->setToolTip(text(AddressHint));
    EditRemoteAddress->setAccessibleName(LabelRemoteAddress->text());
    SpinEditRemotePort->setAccessibleName(LabelRemotePort->text());
    SpinEditRemoteIdleTimeout->setAccessibleName(LabelRemoteIdleTimeout->text());
}
