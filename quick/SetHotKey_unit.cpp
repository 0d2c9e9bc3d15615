#include "quick/SetHotKey_unit.h"

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "control/ConsoleModes.h"
#include "quick/QuickControls.h"
#include "quick/QuickTexts.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

TSetHotKeyForm::TSetHotKeyForm(int mode, int editIndex, QWidget* parent)
    : QDialog(parent)
    , mode_(mode)
    , editIndex_(qBound(1, editIndex, HotKeyParaStru::KeysPerMode))
{
    setObjectName(QStringLiteral("SetHotKeyForm"));
    setModal(true);
    setWindowTitle(InLanguage("设置热键", "HotKey Setting"));
    KeepWindowTitleWhole(*this);

    LabelHot = MakeNamedLabel(QStringLiteral("LabelHot"), this);
    iAnalogHot = MakeQuickNumberField(QStringLiteral("iAnalogHot"), 4, 0, 1, this);
    iAnalogHot->setMinimumWidth(140);
    LabelHotUnit = MakeNamedLabel(QStringLiteral("LabelHotUnit"), this);
    LabelHot->setBuddy(iAnalogHot);
    // Says why a value above the mode's maximum cannot be stored; OK waits meanwhile.
    LabelHotNote = MakeNamedLabel(QStringLiteral("LabelHotNote"), this);
    LabelHotNote->setWordWrap(true);
    LabelHotNote->setStyleSheet(QStringLiteral("color:#C0392B;"));
    LabelHotNote->hide();
    ButtonOk = new QPushButton(QStringLiteral("OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(LabelHot, 0, 0);
    grid->addWidget(iAnalogHot, 0, 1);
    grid->addWidget(LabelHotUnit, 0, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    grid->addWidget(LabelHotNote, 1, 0, 1, 3);
    grid->addLayout(buttons, 2, 0, 1, 3);

    connect(ButtonOk, &QPushButton::clicked, this, &TSetHotKeyForm::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The note follows the text as it is typed (the field reports its value only when the
    // typing is finished).
    if (auto* typing = iAnalogHot->findChild<QLineEdit*>())
        connect(typing, &QLineEdit::textChanged, this, &TSetHotKeyForm::ShowLimitNote);
    connect(iAnalogHot, &QDoubleSpinBox::valueChanged, this, &TSetHotKeyForm::ShowLimitNote);
    FormCreate();
}

void TSetHotKeyForm::FormCreate()
{
    const int slot = ModeSlot(mode_);
    // The field takes any value typed (a field capped at the maximum would drop the key
    // that passes it, turning 45 into 4); a value above the maximum is refused at OK.
    const double maximum = std::max(0.0, KnobSettingsFor(mode_).maximum);
    iAnalogHot->setMaximum(std::max(TypedCeiling, maximum));
    // A stored value above the limit shows clamped to it.
    if (slot >= 0)
        iAnalogHot->setValue(std::min(HotKeyPara.HotKey[slot][editIndex_ - 1], maximum));
    ShowLimitNote();
    LabelHotUnit->setText(ModeUnit(mode_));
    ChangeLanguage(UILanguage);
}

void TSetHotKeyForm::ChangeLanguage(quint8 language)
{
    Q_UNUSED(language);   // the installed translation decides the texts
    setUpdatesEnabled(false);
    retranslate();
    setUpdatesEnabled(true);
}

void TSetHotKeyForm::retranslate()
{
    // Only the quantity label switches; in an unknown mode it keeps its text.
    switch (mode_) {
    case ModeCV: LabelHot->setText(tr(" Voltage")); break;
    case ModeCC: LabelHot->setText(tr(" Current")); break;
    case ModeCR: LabelHot->setText(tr(" Resistance")); break;
    case ModeCW: LabelHot->setText(tr(" Power")); break;
    default: break;
    }
    LabelHotUnit->setText(ModeUnit(mode_));
    iAnalogHot->setAccessibleName(LabelHot->text().trimmed());
    ShowLimitNote();
}

void TSetHotKeyForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        setWindowTitle(InLanguage("设置热键", "HotKey Setting"));
    KeepWindowTitleWhole(*this);
    }
    QDialog::changeEvent(event);
}

void TSetHotKeyForm::ShowLimitNote()
{
    if (!LabelHotNote || !ButtonOk)
        return;
    const QString note = AboveMaximumNote(mode_, iAnalogHot->valueFromText(iAnalogHot->cleanText()));
    LabelHotNote->setText(note);
    LabelHotNote->setVisible(!note.isEmpty());
    ButtonOk->setEnabled(note.isEmpty());
}

void TSetHotKeyForm::ButtonOkClick()
{
    iAnalogHot->interpretText();   // a value still being typed counts
    // A value above the maximum stays in the field with the note saying why.
    if (!AboveMaximumNote(mode_, iAnalogHot->value()).isEmpty()) {
        ShowLimitNote();
        return;
    }
    const int slot = ModeSlot(mode_);
    if (slot >= 0) {
        HotKeyPara.HotKey[slot][editIndex_ - 1] = iAnalogHot->value();
        WriteHotKeyPara();
    }
    accept();
}
