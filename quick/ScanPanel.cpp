/*
 * Edits the start, stop, step and delay of a scan for the console's current mode and shows a
 * running scan's progress. The fields mirror ScanPara.Mode[slot]: SetScanPara fills them from the
 * record, and each user edit is written back and stored. The filling_ flag keeps the fill itself
 * from writing back. Run reads the fields and hands them to the engine, and the engine's started,
 * stepShown, pausedChanged and stopped signals switch the panel between its idle and running
 * layouts.
 */
#include "quick/ScanPanel.h"

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "control/ConsoleModes.h"
#include "quick/QuickControls.h"
#include "quick/QuickScanEngine.h"
#include "ui/SevenSegmentDisplay.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Each button sits alone in a frame, so the frame can be hidden or shown as a unit. This is used
// for the Run/Pause swap and for the I-V button. The button is returned through the reference
// argument.
QFrame* ButtonHolder(const QString& name, QPushButton*& button, const QString& buttonName, QWidget* parent)
{
    auto* holder = new QFrame(parent);
    holder->setObjectName(name);
    auto* box = new QHBoxLayout(holder);
    box->setContentsMargins(0, 0, 0, 0);
    button = new QPushButton(holder);
    button->setObjectName(buttonName);
    button->setMinimumHeight(26);
    box->addWidget(button);
    return holder;
}

} // namespace

ScanPanel::ScanPanel(QuickScanEngine& engine, QWidget* parent)
    : QWidget(parent)
    , engine_(engine)
{
    setObjectName(QStringLiteral("ScanFields"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    int row = 0;
    auto addField = [&](QLabel*& label, QDoubleSpinBox*& field, QLabel*& unit, const char* name, int decimals,
                        double minimum, double maximum) {
        // Object names are built from the prefixes plus the field name, so "Start" gives
        // iAnalogVoltageScanStart and LabelVoltageScanStartUnit.
        label = MakeNamedLabel(QStringLiteral("bsLabelVoltageScan") + QLatin1String(name), this);
        field = MakeQuickNumberField(QStringLiteral("iAnalogVoltageScan") + QLatin1String(name), decimals, minimum, maximum, this);
        field->setMinimumWidth(110);
        unit = MakeNamedLabel(QStringLiteral("LabelVoltageScan%1Unit").arg(QLatin1String(name)), this);
        unit->setMinimumWidth(24);
        // The buddy link is how retranslate later finds each field to give it its label's text as
        // accessible name.
        label->setBuddy(field);
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1);
        fields->addWidget(unit, row, 2);
        // With keyboard tracking off, this fires when typing ends or when the value is set in
        // code. The code-set case is screened by filling_.
        connect(field, &QDoubleSpinBox::valueChanged, this, &ScanPanel::FieldChangedByUser);
        ++row;
    };
    // Start, stop and step get a maximum of 1 here. SetScanPara raises it to the mode's knob
    // maximum before a stored value is set.
    addField(bsLabelVoltageScanStart, iAnalogVoltageScanStart, LabelVoltageScanStartUnit, "Start", 3, 0, 1);
    addField(bsLabelVoltageScanStop, iAnalogVoltageScanStop, LabelVoltageScanStopUnit, "Stop", 3, 0, 1);
    addField(bsLabelVoltageScanStep, iAnalogVoltageScanStep, LabelVoltageScanStepUnit, "Step", 3, 0, 1);
    // Delay is in seconds, from 0.1 to 86400 (one day), with two decimals. It keeps the fixed unit
    // "S", while the other three take the mode's unit.
    addField(bsLabelVoltageScanDelay, iAnalogVoltageScanDelay, LabelVoltageScanDelayUnit, "Delay", 2, 0.1, 86400);
    LabelVoltageScanDelayUnit->setText(QStringLiteral("S"));
    fields->setColumnStretch(1, 1);

    // While a scan runs: all steps, the current step and the value now applied.
    PanelVoltageScanning = new QFrame(this);
    PanelVoltageScanning->setObjectName(QStringLiteral("PanelVoltageScanning"));
    auto* scanning = new QGridLayout(PanelVoltageScanning);
    scanning->setContentsMargins(0, 0, 0, 0);
    bsLabelVoltageScanStepCount = MakeNamedLabel(QStringLiteral("bsLabelVoltageScanStepCount"), PanelVoltageScanning);
    bsLabelVoltageScanStepCountValue = MakeNamedLabel(QStringLiteral("bsLabelVoltageScanStepCountValue"), PanelVoltageScanning);
    bsLabelVoltageScanStepNow = MakeNamedLabel(QStringLiteral("bsLabelVoltageScanStepNow"), PanelVoltageScanning);
    bsLabelVoltageScanStepNowValue = MakeNamedLabel(QStringLiteral("bsLabelVoltageScanStepNowValue"), PanelVoltageScanning);
    bsLabelVoltageScanVoltageStepNow = MakeNamedLabel(QStringLiteral("bsLabelVoltageScanVoltageStepNow"), PanelVoltageScanning);
    iAnalogVoltageScanStepNow = new SevenSegmentDisplay(PanelVoltageScanning);
    iAnalogVoltageScanStepNow->setObjectName(QStringLiteral("iAnalogVoltageScanStepNow"));
    iAnalogVoltageScanStepNow->setDecimals(4);
    iAnalogVoltageScanStepNow->setMinimumSize(110, 28);
    scanning->addWidget(bsLabelVoltageScanStepCount, 0, 0);
    scanning->addWidget(bsLabelVoltageScanStepCountValue, 0, 1);
    scanning->addWidget(bsLabelVoltageScanStepNow, 1, 0);
    scanning->addWidget(bsLabelVoltageScanStepNowValue, 1, 1);
    scanning->addWidget(bsLabelVoltageScanVoltageStepNow, 2, 0, 1, 2);
    scanning->addWidget(iAnalogVoltageScanStepNow, 3, 0, 1, 2);
    // The running figures stay hidden until a scan starts.
    PanelVoltageScanning->hide();

    auto* buttons = new QHBoxLayout;
    PanelButtonVoltageRun = ButtonHolder(QStringLiteral("PanelButtonVoltageRun"), ButtonVoltageRun,
                                         QStringLiteral("ButtonVoltageRun"), this);
    PanelButtonVoltagePause = ButtonHolder(QStringLiteral("PanelButtonVoltagePause"), ButtonVoltagePause,
                                           QStringLiteral("ButtonVoltagePause"), this);
    PanelButtonVoltageStop = ButtonHolder(QStringLiteral("PanelButtonVoltageStop"), ButtonVoltageStop,
                                          QStringLiteral("ButtonVoltageStop"), this);
    PanelButtonVoltageScanIVCurve = ButtonHolder(QStringLiteral("PanelButtonVoltageScanIVCurve"), ButtonVoltageScanIVCurve,
                                                 QStringLiteral("ButtonVoltageScanIVCurve"), this);
    for (QFrame* holder : {PanelButtonVoltageRun, PanelButtonVoltagePause, PanelButtonVoltageStop, PanelButtonVoltageScanIVCurve})
        buttons->addWidget(holder);
    buttons->addStretch(1);
    // Idle layout: Run visible, Pause hidden, Stop disabled. ShowStopped returns to exactly this
    // state.
    PanelButtonVoltagePause->hide();
    ButtonVoltageStop->setEnabled(false);

    // The running figures sit beside the fields, so a running scan does not make the
    // page taller.
    auto* top = new QHBoxLayout;
    top->addLayout(fields, 1);
    top->addWidget(PanelVoltageScanning);
    column->addLayout(top);
    column->addLayout(buttons);

    // Run goes through the panel, which must gather the field values first. Pause and Stop go
    // straight to the engine.
    connect(ButtonVoltageRun, &QPushButton::clicked, this, &ScanPanel::ButtonVoltageRunClick);
    connect(ButtonVoltagePause, &QPushButton::clicked, &engine_, &QuickScanEngine::ButtonVoltagePauseClick);
    connect(ButtonVoltageStop, &QPushButton::clicked, &engine_, &QuickScanEngine::ButtonVoltageStopClick);
    connect(ButtonVoltageScanIVCurve, &QPushButton::clicked, this, &ScanPanel::ivCurveButtonClicked);
    connect(&engine_, &QuickScanEngine::started, this, &ScanPanel::ShowStarted);
    connect(&engine_, &QuickScanEngine::stepShown, this, &ScanPanel::ShowStep);
    connect(&engine_, &QuickScanEngine::pausedChanged, this, &ScanPanel::ShowPaused);
    connect(&engine_, &QuickScanEngine::stopped, this, &ScanPanel::ShowStopped);
    retranslate();
}

void ScanPanel::SetScanPara(int mode)
{
    const int slot = ModeSlot(mode);
    // A negative slot means the mode has no scan record, and the fields keep what they show.
    if (slot < 0)
        return;
    // Each setMaximum and setValue below may emit valueChanged. The flag stops FieldChangedByUser
    // from writing half-filled values back into the record.
    filling_ = true;
    const double maximum = KnobSettingsFor(mode).maximum;
    const ScanModeParaStru& para = ScanPara.Mode[slot];
    // The maximum must be set before the value, or a stored Stop of 30 would be clamped to the old
    // maximum (1 from the constructor) and shown as 1.
    iAnalogVoltageScanStart->setMaximum(maximum);
    iAnalogVoltageScanStart->setValue(para.Start);
    iAnalogVoltageScanStop->setMaximum(maximum);
    iAnalogVoltageScanStop->setValue(para.Stop);
    iAnalogVoltageScanStep->setMaximum(maximum);
    iAnalogVoltageScanStep->setValue(para.Step);
    // Delay keeps its own fixed range whatever the mode.
    iAnalogVoltageScanDelay->setValue(para.Delay);
    for (QLabel* unit : {LabelVoltageScanStartUnit, LabelVoltageScanStopUnit, LabelVoltageScanStepUnit})
        unit->setText(ModeUnit(mode));
    filling_ = false;
}

void ScanPanel::FieldChangedByUser()
{
    // The record written is the one for the mode active now, which is the one SetScanPara last
    // filled.
    const int slot = ModeSlot(LoadStatus.Mode);
    if (filling_ || slot < 0)
        return;
    ScanModeParaStru& para = ScanPara.Mode[slot];
    // The sender tells which of the four fields changed. Only that member of the record is
    // updated.
    const auto* field = sender();
    if (field == iAnalogVoltageScanStart)
        para.Start = iAnalogVoltageScanStart->value();
    else if (field == iAnalogVoltageScanStop)
        para.Stop = iAnalogVoltageScanStop->value();
    else if (field == iAnalogVoltageScanStep)
        para.Step = iAnalogVoltageScanStep->value();
    else if (field == iAnalogVoltageScanDelay)
        para.Delay = iAnalogVoltageScanDelay->value();
    // Every accepted edit stores the scan parameters at once.
    WriteScanPara();
}

void ScanPanel::ShowIVCurveButton(bool available)
{
    PanelButtonVoltageScanIVCurve->setVisible(available);
}

void ScanPanel::ButtonVoltageRunClick()
{
    // A value still being typed counts (and is stored like any other change).
    for (QDoubleSpinBox* field : {iAnalogVoltageScanStart, iAnalogVoltageScanStop, iAnalogVoltageScanStep, iAnalogVoltageScanDelay})
        field->interpretText();
    // The values come from the fields just committed, which now match the record for the current
    // mode.
    ScanModeParaStru para;
    para.Start = iAnalogVoltageScanStart->value();
    para.Stop = iAnalogVoltageScanStop->value();
    para.Step = iAnalogVoltageScanStep->value();
    para.Delay = iAnalogVoltageScanDelay->value();
    // The result is not used here. On refusal the engine has already shown its message, and the
    // panel changes only through the engine's signals.
    engine_.ButtonVoltageRunClick(para);
}

void ScanPanel::ShowStarted(qint32 stepsTotal, double startValue)
{
    bsLabelVoltageScanStepCountValue->setText(QString::number(stepsTotal));
    // Step 1 matches the engine, which starts its count at 1.
    bsLabelVoltageScanStepNowValue->setText(QStringLiteral("1"));
    iAnalogVoltageScanStepNow->setValue(startValue);
    PanelVoltageScanning->show();
    PanelButtonVoltagePause->show();
    PanelButtonVoltageRun->hide();
    ButtonVoltageStop->setEnabled(true);
    ShowPaused(false);
    // Focus moves to Stop, so the keyboard can end a scan at once.
    ButtonVoltageStop->setFocus(Qt::OtherFocusReason);
}

void ScanPanel::ShowStep(qint32 stepNow, double value)
{
    iAnalogVoltageScanStepNow->setValue(value);
    bsLabelVoltageScanStepNowValue->setText(QString::number(stepNow));
}

void ScanPanel::ShowPaused(bool paused)
{
    ButtonVoltagePause->setText(paused ? tr("Resume") : tr("Pause"));
    // The property remembers which word the button shows, so retranslate can restore the right one
    // in the new language.
    ButtonVoltagePause->setProperty("showsResume", paused);
}

void ScanPanel::ShowStopped()
{
    // This undoes ShowStarted: the running figures and Pause are hidden, Run is shown again and
    // Stop is disabled.
    ButtonVoltageStop->setEnabled(false);
    ShowPaused(false);
    PanelVoltageScanning->hide();
    PanelButtonVoltagePause->hide();
    PanelButtonVoltageRun->show();
}

void ScanPanel::ChangeLanguage(quint8 language)
{
    Q_UNUSED(language);   // the installed translation decides the texts
    retranslate();
    SetScanPara(LoadStatus.Mode);   // the resistance unit follows the language
}

void ScanPanel::retranslate()
{
    bsLabelVoltageScanStart->setText(tr("Begin Value"));
    bsLabelVoltageScanStop->setText(tr("End Value"));
    bsLabelVoltageScanStep->setText(tr("Step Value"));
    bsLabelVoltageScanDelay->setText(tr("Delay Time"));
    ButtonVoltageRun->setText(tr("Run"));
    // Pause or Resume is chosen by the remembered state, not reset, so a paused scan keeps showing
    // Resume.
    ShowPaused(ButtonVoltagePause->property("showsResume").toBool());
    ButtonVoltageStop->setText(tr("Stop"));
    bsLabelVoltageScanStepCount->setText(tr("All Steps"));
    bsLabelVoltageScanStepNow->setText(tr("Current Step"));
    bsLabelVoltageScanVoltageStepNow->setText(tr("Current Scanning"));
    ButtonVoltageScanIVCurve->setText(tr("I-V Curve"));
    for (QLabel* label : {bsLabelVoltageScanStart, bsLabelVoltageScanStop, bsLabelVoltageScanStep, bsLabelVoltageScanDelay})
        if (auto* field = qobject_cast<QDoubleSpinBox*>(label->buddy()))
            field->setAccessibleName(label->text());
    // The seven-segment display has no buddy, so it takes its accessible name directly from the
    // "Current Scanning" label.
    iAnalogVoltageScanStepNow->setAccessibleName(bsLabelVoltageScanVoltageStepNow->text());
}

void ScanPanel::changeEvent(QEvent* event)
{
    // A LanguageChange event arrives when the installed translation changes. The labels are
    // rewritten then as well as through ChangeLanguage.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
