/*
 * Builds three setting rows, the trigger-mode radios, and the trigger and stop buttons. It hands
 * clicks to DynamicModeController and changes its own look only when the controller emits started
 * or stopped. Each row holds a start button and a hidden running look, which is a lamp with the
 * setting's text, and only one of the two is shown. A right press on a setting button opens that
 * setting's dialog, and an accepted dialog reloads the row texts from the stored record.
 */
#include "quick/DynamicPanel.h"

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "quick/DynamicModeController.h"
#include "quick/QuickControls.h"
#include "quick/QuickTexts.h"
#include "quick/SetDynamic_unit.h"
#include "ui/InstrumentPalette.h"
#include "ui/Lamp.h"

#include <QButtonGroup>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

DynamicPanel::DynamicPanel(DynamicModeController& controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
{
    setObjectName(QStringLiteral("DynamicRows"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    LabelDynamicTitle = MakeNamedLabel(QStringLiteral("LabelDynamicTitle"), this);
    column->addWidget(LabelDynamicTitle);

    // index runs 1..3 because SetLoadDynamicMode and the edit dialog take 1-based setting numbers,
    // while the member arrays use i.
    for (int i = 0; i < 3; ++i) {
        const int index = i + 1;
        auto* row = new QFrame(this);
        row->setObjectName(QStringLiteral("PanelDynamic%1").arg(index));
        row->setMinimumHeight(28);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* button = new SettingButton(row);
        button->setObjectName(QStringLiteral("ButtonDynamic%1").arg(index));
        button->setMinimumHeight(26);
        // The button and the running look both get stretch 1 and only one is visible at a time, so
        // the visible one fills the row.
        rowLayout->addWidget(button, 1);

        // What the row shows while its setting runs: a lit lamp and the setting's text,
        // centred in the row.
        auto* running = new QWidget(row);
        running->setObjectName(QStringLiteral("PanelDynamicRunning%1").arg(index));
        auto* runningRow = new QHBoxLayout(running);
        runningRow->setContentsMargins(0, 0, 0, 0);
        auto* lamp = new Lamp(QStringLiteral("ON"), running);
        lamp->setObjectName(QStringLiteral("ImageDynamicON%1").arg(index));
        lamp->setAccessibleName(lamp->objectName());
        lamp->setOnColor(InstrumentPalette::LampOn());
        // The lamp stays lit for good; showing or hiding its container is what signals a run.
        lamp->setLit(true);
        auto* label = MakeNamedLabel(QStringLiteral("LabelDynamicON%1").arg(index), running);
        runningRow->addStretch(1);
        runningRow->addWidget(lamp);
        runningRow->addWidget(label);
        runningRow->addStretch(1);
        rowLayout->addWidget(running, 1);
        running->hide();

        // Each lambda captures its own index by value, so every button reports its own setting.
        connect(button, &QPushButton::clicked, this, [this, index] { ButtonDynamicClick(index); });
        connect(button, &SettingButton::editRequested, this, [this, index] { ButtonDynamicMouseDown(index); });
        PanelDynamic[i] = row;
        ButtonDynamic[i] = button;
        ImageDynamicON[i] = lamp;
        LabelDynamicON[i] = label;
        runningLook_[i] = running;
        column->addWidget(row);
    }

    PanelDynamicOption = new QFrame(this);
    PanelDynamicOption->setObjectName(QStringLiteral("PanelDynamicOption"));
    auto* options = new QHBoxLayout(PanelDynamicOption);
    options->setContentsMargins(0, 0, 0, 0);
    LabelDynamicOption = MakeNamedLabel(QStringLiteral("LabelDynamicOption"), PanelDynamicOption);
    options->addWidget(LabelDynamicOption);
    auto* group = new QButtonGroup(this);
    QRadioButton** radios[] = {&RadioButtonDynamicOption1, &RadioButtonDynamicOption2, &RadioButtonDynamicOption3};
    for (int i = 0; i < 3; ++i) {
        auto* radio = new QRadioButton(PanelDynamicOption);
        radio->setObjectName(QStringLiteral("RadioButtonDynamicOption%1").arg(i + 1));
        // Group ids 0..2 match the trigger modes in the radios' order: Continuous, Pulse, Toggle.
        group->addButton(radio, i);
        options->addWidget(radio);
        // All three radios share one slot, which reads the checked radio. clicked fires only on a
        // user click, so setChecked in SetDynamicPara does not write the mode back.
        connect(radio, &QRadioButton::clicked, this, &DynamicPanel::RadioButtonDynamicOption1Click);
        *radios[i] = radio;
    }
    // Trigger and stop share the row of the trigger choice, keeping the page low.
    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    PanelDynamicTrigger = new QFrame(this);
    PanelDynamicTrigger->setObjectName(QStringLiteral("PanelDynamicTrigger"));
    auto* triggerBox = new QHBoxLayout(PanelDynamicTrigger);
    triggerBox->setContentsMargins(0, 0, 0, 0);
    ButtonDynamicTrigger = new QPushButton(PanelDynamicTrigger);
    ButtonDynamicTrigger->setObjectName(QStringLiteral("ButtonDynamicTrigger"));
    triggerBox->addWidget(ButtonDynamicTrigger);
    PanelDynamicStop = new QFrame(this);
    PanelDynamicStop->setObjectName(QStringLiteral("PanelDynamicStop"));
    auto* stopBox = new QHBoxLayout(PanelDynamicStop);
    stopBox->setContentsMargins(0, 0, 0, 0);
    ButtonDynamicStop = new QPushButton(PanelDynamicStop);
    ButtonDynamicStop->setObjectName(QStringLiteral("ButtonDynamicStop"));
    stopBox->addWidget(ButtonDynamicStop);
    actions->addWidget(PanelDynamicTrigger);
    actions->addWidget(PanelDynamicStop);
    auto* optionRow = new QHBoxLayout;
    optionRow->addWidget(PanelDynamicOption);
    optionRow->addStretch(1);
    // The options sit on the left and the trigger and stop panels are pushed to the right by the
    // stretch.
    optionRow->addLayout(actions);
    column->addLayout(optionRow);

    // Idle at start: no trigger button, stop disabled.
    PanelDynamicTrigger->hide();
    ButtonDynamicStop->setEnabled(false);
    // Trigger and stop go straight to the controller; the panel changes look only through the two
    // signal connections below.
    connect(ButtonDynamicTrigger, &QPushButton::clicked, &controller_, &DynamicModeController::ButtonDynamicTriggerClick);
    connect(ButtonDynamicStop, &QPushButton::clicked, &controller_, &DynamicModeController::ButtonDynamicStopClick);
    connect(&controller_, &DynamicModeController::started, this, &DynamicPanel::ShowRunning);
    connect(&controller_, &DynamicModeController::stopped, this, &DynamicPanel::ShowIdle);
    // This must run after every widget exists, because it sets text on each of them.
    retranslate();
}

void DynamicPanel::SetDynamicPara()
{
    for (int i = 0; i < 3; ++i) {
        // i is 0-based here, and the same text fills the button, its accessible name and the
        // running label, so the running look names the setting that started.
        const QString text = DynamicSettingText(DynamicPara, i);
        ButtonDynamic[i]->setText(text);
        ButtonDynamic[i]->setAccessibleName(text);
        LabelDynamicON[i]->setText(text);
    }
    QRadioButton* radios[] = {RadioButtonDynamicOption1, RadioButtonDynamicOption2, RadioButtonDynamicOption3};
    // A stored mode out of range is clamped: 5 checks Toggle and -1 checks Continuous.
    radios[qBound(0, int(DynamicPara.DynamicTrigger), 2)]->setChecked(true);
}

void DynamicPanel::ButtonDynamicClick(int index)
{
    // The result is ignored; a declined or link-failed start emits no started signal, so the panel
    // stays idle.
    controller_.SetLoadDynamicMode(index);
}

void DynamicPanel::ButtonDynamicMouseDown(int index)
{
    // A running setting's values cannot be opened for editing.
    if (index < 1 || index > 3 || controller_.IsRunning())
        return;
    DynamicEditIndex = index;
    ModifyDynamicPara();
}

void DynamicPanel::ModifyDynamicPara()
{
    // The dialog is modal and lives on the stack; only an accepted dialog refreshes the row texts.
    TSetDynamicForm form(DynamicEditIndex, window());
    if (form.exec() == QDialog::Accepted)
        SetDynamicPara();
}

void DynamicPanel::RadioButtonDynamicOption1Click()
{
    // The checked radio maps to 0, 1 or 2; SelectTriggerMode stores and writes only a changed
    // mode.
    const int mode = RadioButtonDynamicOption1->isChecked() ? 0 : RadioButtonDynamicOption2->isChecked() ? 1 : 2;
    controller_.SelectTriggerMode(mode);
}

void DynamicPanel::ShowRunning(int index)
{
    ButtonDynamicStop->setEnabled(true);
    // Mode 0 (Continuous) needs no manual pulse, so the trigger button appears only for Pulse and
    // Toggle.
    PanelDynamicTrigger->setVisible(DynamicPara.DynamicTrigger != 0);
    for (int i = 0; i < 3; ++i) {
        // With index 2, row 1 shows the running look and rows 0 and 2 keep their buttons, but
        // every row is disabled, so no second start can be clicked.
        const bool running = i == index - 1;
        ButtonDynamic[i]->setVisible(!running);
        runningLook_[i]->setVisible(running);
        PanelDynamic[i]->setEnabled(false);
    }
    PanelDynamicOption->setEnabled(false);
    // Focus moves to Stop only when it is on screen, so the keyboard can end the run at once.
    if (ButtonDynamicStop->isVisible())
        ButtonDynamicStop->setFocus(Qt::OtherFocusReason);
}

void DynamicPanel::ShowIdle()
{
    // This undoes every change ShowRunning made, including hiding the trigger panel whatever the
    // mode.
    ButtonDynamicStop->setEnabled(false);
    PanelDynamicTrigger->hide();
    for (int i = 0; i < 3; ++i) {
        ButtonDynamic[i]->show();
        runningLook_[i]->hide();
        PanelDynamic[i]->setEnabled(true);
    }
    PanelDynamicOption->setEnabled(true);
}

void DynamicPanel::ChangeLanguage(quint8 language)
{
    Q_UNUSED(language);   // the installed translation decides the texts
    retranslate();
}

void DynamicPanel::retranslate()
{
    LabelDynamicTitle->setText(tr("LevelA WidthA Rising LevelB WidthB Falling"));
    LabelDynamicOption->setText(tr("Trigger Set"));
    RadioButtonDynamicOption1->setText(tr("Continuous"));
    RadioButtonDynamicOption2->setText(tr("Pulse"));
    RadioButtonDynamicOption3->setText(tr("Toggle"));
    ButtonDynamicTrigger->setText(tr("Trigger"));
    ButtonDynamicStop->setText(tr("Stop"));
}

void DynamicPanel::changeEvent(QEvent* event)
{
    // Widgets rebuilt by the translator get their texts again before the base class sees the
    // event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
