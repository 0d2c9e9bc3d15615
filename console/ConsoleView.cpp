/*
 * Builds the console screen and keeps its widgets as named public members for the controllers to
 * use. The left column holds the set-value area with mode buttons and knob, the keypad beside the
 * readouts, the switches and the lamps. The right column holds the current plot and the voltage,
 * resistance and power plot. One style sheet on the view styles the panels, captions, units and
 * keys through dynamic properties that the helpers set. retranslate writes every text and is run
 * on ChangeLanguage and on Qt's LanguageChange event. ShowModeSelection, ShowModeUnits and
 * ShowLamps update the shown state.
 */
#include "console/ConsoleView.h"

#include "app/DataStru.h"
#include "control/ConsoleModes.h"
#include "console/ModeButton.h"
#include "ui/InstrumentPalette.h"
#include "ui/Knob.h"
#include "ui/Lamp.h"
#include "ui/MonitorPlot.h"
#include "ui/SevenSegmentDisplay.h"
#include "ui/SwitchImage.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QFrame* MakePanel(const QString& name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    // The view's style sheet gives its panel look to frames that carry this property.
    panel->setProperty("consolePanel", true);
    return panel;
}

QLabel* MakeLabel(const QString& name, QWidget* parent, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

SevenSegmentDisplay* MakeDisplay(const QString& name, QWidget* parent, int decimals, const QColor& color, int height)
{
    auto* display = new SevenSegmentDisplay(parent);
    display->setObjectName(name);
    display->setAccessibleName(name);
    display->setDecimals(decimals);
    display->setSegmentColor(color);
    display->setMinimumHeight(height);
    // The minimum width is four times the height; a height of 46 gives 184 px.
    display->setMinimumWidth(height * 4);
    // The display shows zero until the first value is set.
    display->setValue(0);
    return display;
}

} // namespace

ConsoleView::ConsoleView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ConsoleView"));
    setAttribute(Qt::WA_StyledBackground, true);
    // The caption, unit and keypad rules match widgets only through the properties set on them
    // below. WA_StyledBackground lets the ConsoleView rule paint the view's own background.
    setStyleSheet(QStringLiteral(
        "ConsoleView{background:#1B1F25;}"
        "QFrame[consolePanel=\"true\"]{background:#262B33;border:1px solid #3A414B;border-radius:6px;}"
        "QLabel{color:#E6E9EE;}"
        "QLabel[caption=\"true\"]{font-weight:bold;font-size:13px;}"
        "QLabel[unit=\"true\"]{font-weight:bold;font-size:18px;min-width:28px;}"
        "QPushButton[keypad=\"true\"]{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #4A515B,stop:1 #343A43);"
        "color:#F2F4F7;font-weight:bold;font-size:15px;border:1px solid #5C636D;border-radius:5px;min-height:30px;min-width:40px;}"
        "QPushButton[keypad=\"true\"]:pressed{background:#1F6FB8;}"
        "QPushButton[keypad=\"true\"]:disabled{color:#777;}"));

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(buildSetValueArea());
    auto* keypadAndReadouts = new QHBoxLayout;
    keypadAndReadouts->setSpacing(6);
    keypadAndReadouts->addWidget(buildKeypad());
    // Only the readouts stretch in this row, so the keypad keeps its size.
    keypadAndReadouts->addWidget(buildReadouts(), 1);
    left->addLayout(keypadAndReadouts);
    left->addWidget(buildSwitches());
    left->addWidget(buildLamps());
    left->addStretch(1);
    // The left column gets stretch 0 and the plots column stretch 1, so extra width goes to the
    // plots.
    outer->addLayout(left, 0);

    // The plots must exist before retranslate, which sets their titles.
    buildPlots();
    auto* plots = new QVBoxLayout;
    plots->setSpacing(6);
    plots->addWidget(iPlotCurrent, 1);
    plots->addWidget(iPlotVRP, 1);
    outer->addLayout(plots, 1);

    // The members that retranslate uses are all set by the build steps above.
    retranslate();
    // The mode buttons and units start from LoadStatus.Mode.
    ShowModeSelection(LoadStatus.Mode);
    ShowModeUnits(LoadStatus.Mode);
}

QFrame* ConsoleView::buildSetValueArea()
{
    auto* area = MakePanel(QStringLiteral("PanelSetValueMain"), this);
    auto* box = new QVBoxLayout(area);
    box->setContentsMargins(8, 8, 8, 8);

    PanelOperationModeMain = MakePanel(QStringLiteral("PanelOperationModeMain"), area);
    // The widget's own style sheet takes precedence over the view's panel rule. This removes the
    // border and background, so the mode buttons sit directly on the set-value panel.
    PanelOperationModeMain->setStyleSheet(QStringLiteral("QFrame#PanelOperationModeMain{border:none;background:transparent;}"));
    auto* modes = new QHBoxLayout(PanelOperationModeMain);
    modes->setContentsMargins(0, 0, 0, 0);
    const char* names[] = {"CV", "CC", "CR", "CW"};
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::fromLatin1(names[i]);
        // Index 0 to 3 is CV, CC, CR and CW; each button gets its image and label object names
        // from the mode.
        modeButtons_[i] = new ModeButton(QStringLiteral("ImageOperationMode") + n, QStringLiteral("LabelButtonOperationMode") + n,
                                         n + QStringLiteral(" Mode"), PanelOperationModeMain);
        modes->addWidget(modeButtons_[i]);
    }
    ImageOperationModeCV = modeButtons_[0];
    ImageOperationModeCC = modeButtons_[1];
    ImageOperationModeCR = modeButtons_[2];
    ImageOperationModeCW = modeButtons_[3];
    box->addWidget(PanelOperationModeMain);

    auto* row = new QHBoxLayout;
    iKnobVCRP = new Knob(area);
    iKnobVCRP->setObjectName(QStringLiteral("iKnobVCRP"));
    iKnobVCRP->setAccessibleName(QStringLiteral("iKnobVCRP"));
    iKnobVCRP->setMinimumSize(170, 200);
    row->addWidget(iKnobVCRP);

    auto* values = new QGridLayout;
    values->setVerticalSpacing(2);
    LabelVCRPSetValue = MakeLabel(QStringLiteral("LabelVCRPSetValue"), area);
    LabelVCRPSetValue->setProperty("caption", true);
    // The set display shows 4 decimals, the actual display 5 and is larger (46 and 60 px high).
    iAnalogVCRPSetValue = MakeDisplay(QStringLiteral("iAnalogVCRPSetValue"), area, 4, InstrumentPalette::SetValue(), 46);
    LabelVCRPSetUnit = MakeLabel(QStringLiteral("LabelVCRPSetUnit"), area);
    LabelVCRPSetUnit->setProperty("unit", true);
    LabelVCRPRealValue = MakeLabel(QStringLiteral("LabelVCRPRealValue"), area);
    LabelVCRPRealValue->setProperty("caption", true);
    iAnalogVCRPRealValue = MakeDisplay(QStringLiteral("iAnalogVCRPRealValue"), area, 5, InstrumentPalette::Current(), 60);
    LabelVCRPRealUnit = MakeLabel(QStringLiteral("LabelVCRPRealUnit"), area);
    LabelVCRPRealUnit->setProperty("unit", true);
    // Each caption spans two columns, above its display and unit.
    values->addWidget(LabelVCRPSetValue, 0, 0, 1, 2);
    values->addWidget(iAnalogVCRPSetValue, 1, 0);
    values->addWidget(LabelVCRPSetUnit, 1, 1);
    values->addWidget(LabelVCRPRealValue, 2, 0, 1, 2);
    values->addWidget(iAnalogVCRPRealValue, 3, 0);
    values->addWidget(LabelVCRPRealUnit, 3, 1);
    row->addLayout(values, 1);
    box->addLayout(row);

    LabelVCRPNotice = MakeLabel(QStringLiteral("LabelVCRPNotice"), area);
    LabelVCRPNotice->setWordWrap(true);
    LabelVCRPNotice->setStyleSheet(QStringLiteral("color:#AEB5BF;font-size:11px;"));
    box->addWidget(LabelVCRPNotice);
    return area;
}

QFrame* ConsoleView::buildKeypad()
{
    PanelCustomSetValueMain = MakePanel(QStringLiteral("PanelCustomSetValueMain"), this);
    auto* box = new QVBoxLayout(PanelCustomSetValueMain);
    box->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout;
    iAnalogCustomSetValue = MakeDisplay(QStringLiteral("iAnalogCustomSetValue"), PanelCustomSetValueMain, 4,
                                        InstrumentPalette::SetValue(), 34);
    LabelCustomSetUnit = MakeLabel(QStringLiteral("LabelCustomSetUnit"), PanelCustomSetValueMain);
    LabelCustomSetUnit->setProperty("unit", true);
    top->addWidget(iAnalogCustomSetValue, 1);
    top->addWidget(LabelCustomSetUnit);
    box->addLayout(top);
    LabelCustomSetNote = MakeLabel(QStringLiteral("LabelCustomSetNote"), PanelCustomSetValueMain);
    LabelCustomSetNote->setWordWrap(true);
    LabelCustomSetNote->setStyleSheet(QStringLiteral("color:#FFB347;font-size:11px;"));
    // The note stays hidden until it is shown elsewhere.
    LabelCustomSetNote->hide();
    box->addWidget(LabelCustomSetNote);

    // Keys in three rows of four: 1 2 3 ESC / 4 5 6 0 / 7 8 9 separator.
    const char* captions[] = {"1", "2", "3", "ESC", "4", "5", "6", "0", "7", "8", "9", "."};
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    // Key i goes to row i / 4 and column i % 4; the "0" key (i = 7) sits in row 1, column 3.
    for (int i = 0; i < 12; ++i) {
        auto* key = new QPushButton(QString::fromLatin1(captions[i]), PanelCustomSetValueMain);
        // The names run from ButtonCustomSetValue1 to 12, one more than the array index, so ESC at
        // index 3 is ButtonCustomSetValue4.
        key->setObjectName(QStringLiteral("ButtonCustomSetValue%1").arg(i + 1));
        key->setProperty("keypad", true);
        // A key takes focus by Tab only, never by a click.
        key->setFocusPolicy(Qt::TabFocus);
        ButtonCustomSetValue[i] = key;
        grid->addWidget(key, i / 4, i % 4);
    }
    // Gives the ESC key its accessible name.
    ButtonCustomSetValue[3]->setAccessibleName(QStringLiteral("ESC"));
    box->addLayout(grid);
    ButtonCustomSetValueAffirm = new QPushButton(PanelCustomSetValueMain);
    ButtonCustomSetValueAffirm->setObjectName(QStringLiteral("ButtonCustomSetValueAffirm"));
    ButtonCustomSetValueAffirm->setProperty("keypad", true);
    ButtonCustomSetValueAffirm->setStyleSheet(QStringLiteral(
        "QPushButton{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #3E9B5A,stop:1 #256B3A);border-color:#6FCF8C;}"));
    box->addWidget(ButtonCustomSetValueAffirm);
    return PanelCustomSetValueMain;
}

QFrame* ConsoleView::buildReadouts()
{
    auto* panel = MakePanel(QStringLiteral("PanelReadoutMain"), this);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setVerticalSpacing(4);
    struct Row {
        const char* name;
        int decimals;
        QColor color;
        const char* unit;
    };
    // The order CV, CC, CR, CW sets the grid rows and the member each display and caption is
    // assigned to.
    const Row rows[] = {{"CV", 4, InstrumentPalette::Voltage(), "V"},
                        {"CC", 5, InstrumentPalette::Current(), "A"},
                        {"CR", 4, InstrumentPalette::Resistance(), ""},
                        {"CW", 4, InstrumentPalette::Power(), "W"}};
    SevenSegmentDisplay* displays[4];
    QLabel* captions[4];
    for (int i = 0; i < 4; ++i) {
        const QString n = QString::fromLatin1(rows[i].name);
        captions[i] = MakeLabel(QStringLiteral("LabelOperationMode") + n, panel);
        captions[i]->setProperty("caption", true);
        captions[i]->setMinimumWidth(84);
        // Caption and unit are coloured like their display.
        captions[i]->setStyleSheet(QStringLiteral("color:%1;").arg(rows[i].color.name()));
        displays[i] = MakeDisplay(QStringLiteral("iAnalogOperationMode") + n, panel, rows[i].decimals, rows[i].color, 40);
        // The resistance unit starts empty; retranslate fills it from ResistanceUnit.
        auto* unit = MakeLabel(QStringLiteral("LabelOperationMode%1Unit").arg(n), panel, QString::fromLatin1(rows[i].unit));
        unit->setProperty("unit", true);
        unit->setStyleSheet(QStringLiteral("color:%1;").arg(rows[i].color.name()));
        grid->addWidget(captions[i], i, 0);
        grid->addWidget(displays[i], i, 1);
        grid->addWidget(unit, i, 2);
        // Only the resistance unit label is kept as a member, because its text changes with the
        // language.
        if (i == 2)
            LabelOperationModeCRUnit = unit;
    }
    iAnalogOperationModeCV = displays[0];
    iAnalogOperationModeCC = displays[1];
    iAnalogOperationModeCR = displays[2];
    iAnalogOperationModeCW = displays[3];
    LabelOperationModeCV = captions[0];
    LabelOperationModeCC = captions[1];
    LabelOperationModeCR = captions[2];
    LabelOperationModeCW = captions[3];
    return panel;
}

QFrame* ConsoleView::buildSwitches()
{
    PanelControlStateMain = MakePanel(QStringLiteral("PanelControlStateMain"), this);
    auto* row = new QHBoxLayout(PanelControlStateMain);
    row->setContentsMargins(8, 6, 8, 6);
    const char* names[] = {"Remote", "Output", "ShortCircuit", "RWLock", "Sense"};
    SwitchImage* switches[5];
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::fromLatin1(names[i]);
        auto* sw = new SwitchImage(PanelControlStateMain);
        sw->setObjectName(QStringLiteral("Image%1State").arg(n));
        sw->setAccessibleName(sw->objectName());
        sw->onLabel()->setObjectName(QStringLiteral("Label%1StateON").arg(n));
        sw->offLabel()->setObjectName(QStringLiteral("Label%1StateOFF").arg(n));
        switches[i] = sw;
        row->addWidget(sw, 1);
    }
    ImageRemoteState = switches[0];
    ImageOutputState = switches[1];
    ImageShortCircuitState = switches[2];
    ImageRWLockState = switches[3];
    ImageSenseState = switches[4];
    return PanelControlStateMain;
}

QFrame* ConsoleView::buildLamps()
{
    PanelLampMain = MakePanel(QStringLiteral("PanelLampMain"), this);
    auto* grid = new QGridLayout(PanelLampMain);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setSpacing(4);
    struct Def {
        // Points at the member to fill, so the loop sets iLedRV and the others directly.
        Lamp** lamp;
        const char* caption;
        QColor color;
    };
    const Def defs[] = {
        {&iLedRV, "RV", InstrumentPalette::LampAlarm()},  {&iLedOV, "OV", InstrumentPalette::LampAlarm()},
        {&iLedOC, "OC", InstrumentPalette::LampAlarm()},  {&iLedOP, "OP", InstrumentPalette::LampAlarm()},
        {&iLedOT, "OT", InstrumentPalette::LampAlarm()},  {&iLedUnreg, "Unreg", InstrumentPalette::LampAlarm()},
        {&iLedCV, "CV", InstrumentPalette::Voltage()},    {&iLedCC, "CC", InstrumentPalette::Current()},
        {&iLedCR, "CR", InstrumentPalette::Resistance()}, {&iLedCW, "CW", InstrumentPalette::Power()},
        {&iLedTran, "Tran", InstrumentPalette::LampOn()}, {&iLedTrigger, "Trigger", InstrumentPalette::LampOn()},
        {&iLedSense, "Sense", InstrumentPalette::LampOn()},
    };
    int index = 0;
    for (const Def& def : defs) {
        // Each lamp's object name is iLed plus its caption; "Unreg" gives iLedUnreg.
        auto* lamp = new Lamp(QString::fromLatin1(def.caption), PanelLampMain);
        lamp->setObjectName(QStringLiteral("iLed") + QString::fromLatin1(def.caption));
        lamp->setOnColor(def.color);
        *def.lamp = lamp;
        // Protection lamps on the first row, mode and activity lamps on the second.
        grid->addWidget(lamp, index < 6 ? 0 : 1, index < 6 ? index : index - 6);
        ++index;
    }
    return PanelLampMain;
}

void ConsoleView::buildPlots()
{
    iPlotCurrent = new MonitorPlot(this);
    iPlotCurrent->setObjectName(QStringLiteral("iPlotCurrent"));
    iPlotCurrent->setMenuPrefix(QStringLiteral("PopupMenuPlotCurrent"));
    // The current plot has one channel, 0, titled by retranslate.
    iPlotCurrent->addChannel(QString(), InstrumentPalette::Current());
    iPlotCurrent->setLegendVisible(false);
    iPlotCurrent->setInitialYRange(-1, 7);
    iPlotCurrent->setMinimumSize(360, 220);

    iPlotVRP = new MonitorPlot(this);
    iPlotVRP->setObjectName(QStringLiteral("iPlotVRP"));
    iPlotVRP->setMenuPrefix(QStringLiteral("PopupMenuPlotVRP"));
    // The channel order voltage, resistance, power gives the indices 0, 1 and 2 that retranslate
    // titles.
    iPlotVRP->addChannel(QString(), InstrumentPalette::Voltage());
    iPlotVRP->addChannel(QString(), InstrumentPalette::Resistance());
    iPlotVRP->addChannel(QString(), InstrumentPalette::Power());
    iPlotVRP->setLegendVisible(true);
    iPlotVRP->setInitialYRange(-5, 155);
    iPlotVRP->setMinimumSize(360, 220);
    // One time origin for both plots: the moment the window was created.
    iPlotVRP->setTimeOriginMs(iPlotCurrent->timeOriginMs());
}

void ConsoleView::ChangeLanguage(quint8 language)
{
    Q_UNUSED(language);   // the installed translation decides the texts
    // Updates stay off while the texts change, so they appear together when updates are turned
    // back on.
    setUpdatesEnabled(false);
    retranslate();
    setUpdatesEnabled(true);
}

void ConsoleView::changeEvent(QEvent* event)
{
    // Installing a translator sends this event, so a translation change reaches the texts without
    // a ChangeLanguage call.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void ConsoleView::retranslate()
{
    LabelVCRPRealValue->setText(tr("Actual Value"));
    LabelVCRPSetValue->setText(tr("Setting Value"));
    LabelVCRPNotice->setText(tr("Use Mouse wheel , Arrow or Page Up/Down key to change the setting value"));
    ButtonCustomSetValueAffirm->setText(tr("Enter"));
    LabelOperationModeCV->setText(tr("Voltage"));
    LabelOperationModeCC->setText(tr("Current"));
    LabelOperationModeCR->setText(tr("Resistance"));
    LabelOperationModeCW->setText(tr("Power"));
    // The unit comes from the global ResistanceUnit, not from tr.
    LabelOperationModeCRUnit->setText(ResistanceUnit);
    ImageRemoteState->setCaptions(tr("PC Control"), tr("Panel Control"));
    ImageOutputState->setCaptions(tr("Input ON"), tr("Input OFF"));
    ImageShortCircuitState->setCaptions(tr("Short-circuit"), tr("Open-circuit"));
    ImageRWLockState->setCaptions(tr("Local Enable"), tr("Local Disable"));
    ImageSenseState->setCaptions(tr("Remote Sense"), tr("Local Sense"));

    iPlotCurrent->setPlotTitle(tr("Current(A)"));
    iPlotCurrent->setXAxisTitle(tr("Time(S)"));
    iPlotCurrent->setChannelTitle(0, tr("Current"));
    iPlotVRP->setPlotTitle(tr("Voltage/Resistance/Power"));
    iPlotVRP->setXAxisTitle(tr("Time(S)"));
    iPlotVRP->setChannelTitle(0, tr("Volt."));
    iPlotVRP->setChannelTitle(1, tr("Res."));
    iPlotVRP->setChannelTitle(2, tr("Power"));
    // The plots' context menus are retranslated as well.
    iPlotCurrent->retranslateMenu();
    iPlotVRP->retranslateMenu();
    // The resistance unit follows the language as well.
    ShowModeUnits(shownMode_);
}

void ConsoleView::ShowModeSelection(int mode)
{
    // Each mode 1 to 4 lights its button only when it equals mode; any other value leaves all four
    // inactive.
    for (int m = 1; m <= 4; ++m)
        ModeButtonFor(m)->setActiveMode(m == mode);
}

void ConsoleView::ShowModeUnits(int mode)
{
    // The validated mode is stored so retranslate can reapply the units.
    shownMode_ = ValidMode(mode);
    const QString unit = ModeUnit(shownMode_);
    const QColor color = InstrumentPalette::ForMode(shownMode_);
    iKnobVCRP->setUnit(unit);
    iKnobVCRP->setAccentColor(color);
    LabelVCRPRealUnit->setText(unit);
    LabelVCRPSetUnit->setText(unit);
    LabelCustomSetUnit->setText(unit);
    // Only the actual-value display and unit label take the mode colour; the set-value display
    // keeps its own colour.
    iAnalogVCRPRealValue->setSegmentColor(color);
    LabelVCRPRealUnit->setStyleSheet(QStringLiteral("color:%1;").arg(color.name()));
}

void ConsoleView::ShowLamps(const LampStates& lamps)
{
    iLedRV->setLit(lamps.RV);
    iLedOV->setLit(lamps.OV);
    iLedOC->setLit(lamps.OC);
    iLedOP->setLit(lamps.OP);
    iLedOT->setLit(lamps.OT);
    iLedUnreg->setLit(lamps.Unreg);
    iLedCV->setLit(lamps.CV);
    iLedCC->setLit(lamps.CC);
    iLedCR->setLit(lamps.CR);
    iLedCW->setLit(lamps.CW);
    iLedSense->setLit(lamps.Sense);
    // The Trigger lamp is set to off on every call, whatever lamps holds.
    iLedTrigger->setLit(false);
}
