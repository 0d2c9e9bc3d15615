/*
 * Builds, fills and runs the modal system settings dialog. The constructor creates every control
 * through BuildControls with empty captions. FormCreate then fills the controls from
 * SysConfigValuesFromSystemPara and the feature groups from the ini file, starts the one-shot
 * port-list timer and sets all captions through ChangeLanguage. Four mode pages, picked by
 * checkable tool buttons and shown through ModePages, each hold three step fields and a limit
 * field. On OK the feature groups are validated first; then FieldValues collects the fields into
 * SysConfigValues for ApplySysConfig, whose close callback stores the groups and accepts the
 * dialog.
 */
#include "console/settings/SysConfig_Unit.h"

#include "app/DataStru.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "console/settings/DecimalRounding.h"
#include "console/settings/SysConfigGroup.h"
#include "console/settings/SysConfigHost.h"
#include "console/settings/SysConfigTexts.h"
#include "ui/NumberField.h"

#include <QEvent>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// Number of mode pages, and so of entries in Modes and in the per-page tables below; every page
// loop in this file runs to this count.
constexpr int ModeCount = 4;
// The port list is filled from this timer's timeout, which needs a running event loop. So the list
// is read only once the dialog runs, not while the constructor builds it.
constexpr int EnumComPortsDelayMs = 10;

// Per mode, in page order: the mode, its tab caption, the stem of its label names,
// the stem of its field names and the name stem of its unit labels.
struct ModeDescription {
    // The mode constant that values.knob() is looked up by. It is kept apart from the page index,
    // so FieldValues and FormCreate reach the right ModeKnobPara whatever the page order.
    int Mode;
    const char* Tab;
    const char* LabelStem;
    const char* FieldStem;
    const char* UnitStem;
    const char* Unit;   // empty: the resistance unit of the language
};

// Entry i describes page i. For example, page 1, row 3 gives the field "iAnalogCC_MAX", the
// caption label "LabelCurrent4" and the unit label "LabelCurrUnit4". The CR entry's empty unit is
// filled in by ChangeLanguage.
constexpr std::array<ModeDescription, ModeCount> ModeDescriptions{{
    {ModeCV, "CV", "LabelVoltage", "iAnalogCV_", "LabelVoltUnit", "V"},
    {ModeCC, "CC", "LabelCurrent", "iAnalogCC_", "LabelCurrUnit", "A"},
    {ModeCR, "CR", "LabelResistance", "iAnalogCR_", "LabelResUnit", ""},
    {ModeCW, "CW", "LabelPower", "iAnalogCW_", "LabelPowerUnit", "W"},
}};

// Row suffixes: rows 0 to 2 are the step fields and row 3 is the limit. FieldValues builds
// ModeKnobPara by position in this same order.
constexpr std::array<const char*, 4> FieldSuffixes{"DirectKey", "PageUpDown", "MouseScroll", "MAX"};

// The caption table of the dialog: English sources; the Chinese texts are in
// settings_zh_CN.ts.
constexpr std::array<const char*, 3> StepCaptions{
    QT_TRANSLATE_NOOP("TSysConfigForm", "Key-Arrow"),
    QT_TRANSLATE_NOOP("TSysConfigForm", "Key-Page"),
    QT_TRANSLATE_NOOP("TSysConfigForm", "Mouse-Wheel"),
};
// Indexed by page, so the order must follow ModeDescriptions: page 2 (CR) gets "Max Res.".
constexpr std::array<const char*, ModeCount> LimitCaptions{
    QT_TRANSLATE_NOOP("TSysConfigForm", "Max Voltage"),
    QT_TRANSLATE_NOOP("TSysConfigForm", "Max Current"),
    QT_TRANSLATE_NOOP("TSysConfigForm", "Max Res."),
    QT_TRANSLATE_NOOP("TSysConfigForm", "Max Power"),
};
// Each source text is marked so it is extracted under the context "TSysConfigForm", the one
// SysConfigText looks up. The text itself is the lookup key, so editing one, spacing included,
// loses its Chinese text until the Linguist file matches again.
const char* const CaptionComm = QT_TRANSLATE_NOOP("TSysConfigForm", "Comm Set");
const char* const CaptionComm1 = QT_TRANSLATE_NOOP("TSysConfigForm", "Address");
const char* const CaptionComm2 = QT_TRANSLATE_NOOP("TSysConfigForm", "BaudRate");
const char* const CaptionComm3 = QT_TRANSLATE_NOOP("TSysConfigForm", "CommPort");
const char* const CaptionComm4 = QT_TRANSLATE_NOOP("TSysConfigForm", "Parity");
const char* const CaptionLanguage = QT_TRANSLATE_NOOP("TSysConfigForm", "Language");
const char* const CaptionOptionSet1 = QT_TRANSLATE_NOOP("TSysConfigForm", "Auto Detect");
const char* const CaptionOptionSet2 = QT_TRANSLATE_NOOP("TSysConfigForm", "Manual  Set");
const char* const CaptionChinese = QT_TRANSLATE_NOOP("TSysConfigForm", "Chinese");
const char* const CaptionEnglish = QT_TRANSLATE_NOOP("TSysConfigForm", "English");
const char* const CaptionCurve = QT_TRANSLATE_NOOP("TSysConfigForm", "Curve");
const char* const CaptionCurve1 = QT_TRANSLATE_NOOP("TSysConfigForm", "TrackRate");
const char* const CaptionCurve2 = QT_TRANSLATE_NOOP("TSysConfigForm", "LineWidth");
const char* const CaptionOk = QT_TRANSLATE_NOOP("TSysConfigForm", "OK");
const char* const CaptionCancel = QT_TRANSLATE_NOOP("TSysConfigForm", "Cancel");
const char* const WindowCaption = QT_TRANSLATE_NOOP("TSysConfigForm", "System Config");
// Shown under the mode panel and as the tooltip and accessible description of a limit field whose
// model rating is not known yet.
const char* const LimitOpenNotice =
    QT_TRANSLATE_NOOP("TSysConfigForm", "Model not identified yet: the limit is not bounded by a rating.");

QLabel* NamedLabel(const QString& name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Adds the arrow-key step to a field that MakeNumberField builds with the given name, decimals and
// range.
QDoubleSpinBox* NumberField(const QString& name, int decimals, double minimum, double maximum, double step,
                            QWidget* parent)
{
    QDoubleSpinBox* field = MakeNumberField(name, decimals, minimum, maximum, parent);
    field->setSingleStep(step);
    return field;
}

// Same frame shape and shadow as the SysConfigGroup constructor uses, so feature groups look like
// the dialog's own groups.
QFrame* GroupFrame(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

// Bold, empty title; its text is set by ChangeLanguage.
QLabel* GroupTitle(const QString& name, QWidget* parent)
{
    QLabel* title = NamedLabel(name, QString(), parent);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    return title;
}

} // namespace

// Host is held by reference and must outlive the dialog. BuildControls must run before FormCreate,
// because FormCreate writes into the controls it creates.
TSysConfigForm::TSysConfigForm(SysConfigHost& host, QWidget* parent)
    : QDialog(parent), Host(host)
{
    setObjectName(QStringLiteral("TSysConfigForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    TimerEnumComPorts.setObjectName(QStringLiteral("TimerEnumComPorts"));
    // Single-shot, so the port list is read once for each dialog, and items are never appended
    // twice.
    TimerEnumComPorts.setSingleShot(true);
    TimerEnumComPorts.setInterval(EnumComPortsDelayMs);
    connect(&TimerEnumComPorts, &QTimer::timeout, this, &TSysConfigForm::TimerEnumComPortsTimer);
    BuildControls();
    FormCreate();
}

// The controls, button groups and feature groups are all parented to the dialog, so Qt deletes
// them with it.
TSysConfigForm::~TSysConfigForm() = default;

// The dialog lives on the stack and exec() blocks until it closes. Settings are stored inside
// ButtonOkClick, not by the caller, so exec's result is not needed here.
void TSysConfigForm::Execute(QWidget* parent, SysConfigHost& host)
{
    TSysConfigForm form(host, parent);
    // Window title in the interface language. changeEvent sets it again on a LanguageChange event.
    form.setWindowTitle(SysConfigText(UILanguage, WindowCaption));
    form.exec();
}

// Creates the controls with empty captions and lays them out. Communication sits on the left,
// language and curve on the right, and the mode tabs, feature groups and buttons run below.
void TSysConfigForm::BuildControls()
{
    // Communication group.
    QFrame* commFrame = GroupFrame(this);
    commFrame->setObjectName(QStringLiteral("PanelCommMain"));
    LabelComm = GroupTitle(QStringLiteral("LabelComm"), commFrame);
    LabelComm3 = NamedLabel(QStringLiteral("LabelComm3"), QString(), commFrame);
    LabelComm2 = NamedLabel(QStringLiteral("LabelComm2"), QString(), commFrame);
    LabelComm4 = NamedLabel(QStringLiteral("LabelComm4"), QString(), commFrame);
    LabelComm1 = NamedLabel(QStringLiteral("LabelComm1"), QString(), commFrame);

    ComboBoxCommPort = new QComboBox(commFrame);
    ComboBoxCommPort->setObjectName(QStringLiteral("ComboBoxCommPort"));
    // Editable with NoInsert: a typed port name is never added as an item, and FieldValues reads
    // it through currentText.
    ComboBoxCommPort->setEditable(true);
    ComboBoxCommPort->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxCommPort->setMinimumContentsLength(22);
    ComboBoxCommPort->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    ComboBoxCommBaud = new QComboBox(commFrame);
    ComboBoxCommBaud->setObjectName(QStringLiteral("ComboBoxCommBaud"));
    // Editable, so any rate can be typed; the list only offers common rates. The typed text is
    // checked on OK by ApplySysConfig through BaudFromText.
    ComboBoxCommBaud->setEditable(true);
    ComboBoxCommBaud->setInsertPolicy(QComboBox::NoInsert);
    ComboBoxCommBaud->addItems({QStringLiteral("2400"), QStringLiteral("9600"), QStringLiteral("14400"),
                                QStringLiteral("28800"), QStringLiteral("57600"), QStringLiteral("115200")});

    ComboBoxCommParity = new QComboBox(commFrame);
    ComboBoxCommParity->setObjectName(QStringLiteral("ComboBoxCommParity"));
    // The item index is what CommParityIndex stores, so the order None, Odd, Even must not change.
    ComboBoxCommParity->addItems({QStringLiteral("None"), QStringLiteral("Odd"), QStringLiteral("Even")});

    SpinEditLoadAddress = new QSpinBox(commFrame);
    SpinEditLoadAddress->setObjectName(QStringLiteral("SpinEditLoadAddress"));
    SpinEditLoadAddress->setRange(MinLoadAddress, MaxLoadAddress);
    SpinEditLoadAddress->setSingleStep(1);
    SpinEditLoadAddress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Buddies let a label's mnemonic focus its field. ChangeLanguage also copies these label texts
    // into the fields' accessible names.
    LabelComm3->setBuddy(ComboBoxCommPort);
    LabelComm2->setBuddy(ComboBoxCommBaud);
    LabelComm4->setBuddy(ComboBoxCommParity);
    LabelComm1->setBuddy(SpinEditLoadAddress);

    auto* commGrid = new QGridLayout(commFrame);
    commGrid->addWidget(LabelComm, 0, 0, 1, 2);
    commGrid->addWidget(LabelComm3, 1, 0);
    commGrid->addWidget(ComboBoxCommPort, 1, 1);
    commGrid->addWidget(LabelComm2, 2, 0);
    commGrid->addWidget(ComboBoxCommBaud, 2, 1);
    commGrid->addWidget(LabelComm4, 3, 0);
    commGrid->addWidget(ComboBoxCommParity, 3, 1);
    commGrid->addWidget(LabelComm1, 4, 0);
    commGrid->addWidget(SpinEditLoadAddress, 4, 1, Qt::AlignLeft);
    commGrid->setColumnStretch(1, 1);
    // The empty stretch row 5 keeps the rows packed at the top when the frame grows taller than
    // its contents.
    commGrid->setRowStretch(5, 1);

    // Language group.
    QFrame* languageFrame = GroupFrame(this);
    languageFrame->setObjectName(QStringLiteral("PanelLanguageMain"));
    LabelLanguage = GroupTitle(QStringLiteral("LabelLanguage"), languageFrame);
    RadioLanguageOptionSet1 = new QRadioButton(languageFrame);
    RadioLanguageOptionSet1->setObjectName(QStringLiteral("RadioLanguageOptionSet1"));
    RadioLanguageOptionSet2 = new QRadioButton(languageFrame);
    RadioLanguageOptionSet2->setObjectName(QStringLiteral("RadioLanguageOptionSet2"));
    RadioLanguageOptionChinese = new QRadioButton(languageFrame);
    RadioLanguageOptionChinese->setObjectName(QStringLiteral("RadioLanguageOptionChinese"));
    RadioLanguageOptionEnglish = new QRadioButton(languageFrame);
    RadioLanguageOptionEnglish->setObjectName(QStringLiteral("RadioLanguageOptionEnglish"));
    // Two separate exclusive groups. Without them, all four radio buttons share a parent and would
    // be mutually exclusive, so picking Chinese would clear "Manual Set".
    LanguageOptionSetGroup = new QButtonGroup(this);
    LanguageOptionSetGroup->addButton(RadioLanguageOptionSet1);
    LanguageOptionSetGroup->addButton(RadioLanguageOptionSet2);
    LanguageOptionGroup = new QButtonGroup(this);
    LanguageOptionGroup->addButton(RadioLanguageOptionChinese);
    LanguageOptionGroup->addButton(RadioLanguageOptionEnglish);
    // Only clicked is connected, which setChecked does not emit. That is why FormCreate calls
    // ApplyLanguageOptionEnabling itself after checking the buttons.
    connect(RadioLanguageOptionSet1, &QRadioButton::clicked, this, &TSysConfigForm::RadioLanguageOptionSet1Click);
    connect(RadioLanguageOptionSet2, &QRadioButton::clicked, this, &TSysConfigForm::RadioLanguageOptionSet2Click);

    auto* languageGrid = new QGridLayout(languageFrame);
    languageGrid->addWidget(LabelLanguage, 0, 0, 1, 3);
    languageGrid->addWidget(RadioLanguageOptionSet1, 1, 0, 1, 3);
    languageGrid->addWidget(RadioLanguageOptionSet2, 2, 0, 1, 3);
    languageGrid->addWidget(RadioLanguageOptionChinese, 3, 1);
    languageGrid->addWidget(RadioLanguageOptionEnglish, 3, 2);
    // The 16-pixel first column indents the Chinese and English choices under the manual option.
    languageGrid->setColumnMinimumWidth(0, 16);
    languageGrid->setColumnStretch(2, 1);

    // Curve group.
    QFrame* curveFrame = GroupFrame(this);
    curveFrame->setObjectName(QStringLiteral("PanelCurveMain"));
    LabelCurve = GroupTitle(QStringLiteral("LabelCurve"), curveFrame);
    LabelCurve1 = NamedLabel(QStringLiteral("LabelCurve1"), QString(), curveFrame);
    LabelCurve2 = NamedLabel(QStringLiteral("LabelCurve2"), QString(), curveFrame);
    // Track rate with 2 decimals, from MinCurveTrackRate to MaxCurveTrackRate, stepping by 0.01.
    // Its unit label "S" is not translated.
    iAnalogCurveTrackRate = NumberField(QStringLiteral("iAnalogCurveTrackRate"), 2, MinCurveTrackRate,
                                        MaxCurveTrackRate, 0.01, curveFrame);
    SpinEditCurveLineWidth = new QSpinBox(curveFrame);
    SpinEditCurveLineWidth->setObjectName(QStringLiteral("SpinEditCurveLineWidth"));
    SpinEditCurveLineWidth->setRange(MinCurveLineWidth, MaxCurveLineWidth);
    SpinEditCurveLineWidth->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelCurveUnit = NamedLabel(QStringLiteral("LabelCurveUnit"), QStringLiteral("S"), curveFrame);
    LabelCurve1->setBuddy(iAnalogCurveTrackRate);
    LabelCurve2->setBuddy(SpinEditCurveLineWidth);

    auto* curveGrid = new QGridLayout(curveFrame);
    curveGrid->addWidget(LabelCurve, 0, 0, 1, 3);
    curveGrid->addWidget(LabelCurve1, 1, 0);
    curveGrid->addWidget(iAnalogCurveTrackRate, 1, 1);
    curveGrid->addWidget(LabelCurveUnit, 1, 2);
    curveGrid->addWidget(LabelCurve2, 2, 0);
    curveGrid->addWidget(SpinEditCurveLineWidth, 2, 1);
    curveGrid->setColumnStretch(3, 1);

    // Mode tabs and their panels.
    QFrame* modeFrame = GroupFrame(this);
    modeFrame->setObjectName(QStringLiteral("PanelModeMain"));
    auto* tabRow = new QHBoxLayout;
    tabRow->setSpacing(2);
    ModePages = new QStackedLayout;
    // For each page: a tab button with a mark bar under it, and a panel of four rows, each with a
    // caption, a field and a unit.
    for (int page = 0; page < ModeCount; ++page) {
        const ModeDescription& description = ModeDescriptions[page];
        ModePanel& mode = Modes[page];

        mode.Tab = new QToolButton(modeFrame);
        mode.Tab->setObjectName(QStringLiteral("LabelSelectModePage%1").arg(page + 1));
        mode.Tab->setText(QString::fromLatin1(description.Tab));
        mode.Tab->setAccessibleName(QString::fromLatin1(description.Tab));
        // Checkable, auto-exclusive tool buttons with the same parent act as tabs: checking one
        // unchecks the others.
        mode.Tab->setCheckable(true);
        mode.Tab->setAutoExclusive(true);
        mode.Tab->setAutoRaise(true);
        mode.Tab->setMinimumWidth(64);
        // A 3-pixel highlight bar shown only under the selected tab. It keeps its size while
        // hidden, so the tab row does not shift when the page changes.
        mode.TabMark = new QFrame(modeFrame);
        mode.TabMark->setObjectName(QStringLiteral("ImageSelectPage%1").arg(page + 1));
        mode.TabMark->setFixedHeight(3);
        mode.TabMark->setAutoFillBackground(true);
        mode.TabMark->setBackgroundRole(QPalette::Highlight);
        QSizePolicy keepPlace = mode.TabMark->sizePolicy();
        keepPlace.setRetainSizeWhenHidden(true);
        mode.TabMark->setSizePolicy(keepPlace);
        auto* tabColumn = new QVBoxLayout;
        tabColumn->setSpacing(0);
        tabColumn->addWidget(mode.Tab);
        tabColumn->addWidget(mode.TabMark);
        tabRow->addLayout(tabColumn);

        mode.Panel = new QWidget(modeFrame);
        mode.Panel->setObjectName(QStringLiteral("Panel%1Main").arg(QString::fromLatin1(description.Tab)));
        auto* panelGrid = new QGridLayout(mode.Panel);
        panelGrid->setContentsMargins(0, 0, 0, 0);
        for (int row = 0; row < 4; ++row) {
            // Row 3, the limit, ranges from 0 to OpenLimitBound and steps by 1. The step rows
            // range from 0 to MaxKnobStep and step by 0.01. All rows have 3 decimals, and
            // FormCreate later narrows the limit maximum.
            const bool limit = row == 3;
            mode.Captions[row] = NamedLabel(QStringLiteral("%1%2").arg(QString::fromLatin1(description.LabelStem)).arg(row + 1),
                                            QString(), mode.Panel);
            mode.Fields[row] = NumberField(QString::fromLatin1(description.FieldStem) + QString::fromLatin1(FieldSuffixes[row]),
                                           3, 0, limit ? OpenLimitBound : MaxKnobStep, limit ? 1 : 0.01, mode.Panel);
            mode.Units[row] = NamedLabel(QStringLiteral("%1%2").arg(QString::fromLatin1(description.UnitStem)).arg(row + 1),
                                         QString::fromLatin1(description.Unit), mode.Panel);
            mode.Captions[row]->setBuddy(mode.Fields[row]);
            panelGrid->addWidget(mode.Captions[row], row, 0);
            panelGrid->addWidget(mode.Fields[row], row, 1);
            panelGrid->addWidget(mode.Units[row], row, 2);
        }
        panelGrid->setColumnStretch(3, 1);
        ModePages->addWidget(mode.Panel);
        // The page index is captured by value, so each tab calls its own click handler.
        connect(mode.Tab, &QToolButton::clicked, this, [this, page] {
            switch (page) {
            case 0: LabelSelectModePage1Click(); break;
            case 1: LabelSelectModePage2Click(); break;
            case 2: LabelSelectModePage3Click(); break;
            default: LabelSelectModePage4Click(); break;
            }
        });
    }
    tabRow->addStretch(1);
    // All limit fields as wide as the widest, so the panels line up page to page.
    int fieldWidth = 0;
    for (const ModePanel& mode : Modes)
        for (QDoubleSpinBox* field : mode.Fields)
            fieldWidth = std::max(fieldWidth, field->sizeHint().width());
    for (ModePanel& mode : Modes)
        for (QDoubleSpinBox* field : mode.Fields)
            field->setMinimumWidth(fieldWidth);

    LabelLimitNotice = NamedLabel(QStringLiteral("LabelLimitNotice"), QString(), modeFrame);
    LabelLimitNotice->setWordWrap(true);
    // The notice keeps its size when hidden, so the fixed-size dialog does not change size as
    // pages with and without an open limit are shown.
    QSizePolicy keepPlace = LabelLimitNotice->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    LabelLimitNotice->setSizePolicy(keepPlace);

    auto* modeColumn = new QVBoxLayout(modeFrame);
    modeColumn->addLayout(tabRow);
    modeColumn->addLayout(ModePages);
    modeColumn->addWidget(LabelLimitNotice);

    // Buttons.
    ButtonOk = new QPushButton(this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonOk->setMinimumWidth(90);
    ButtonCancel = new QPushButton(this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setMinimumWidth(90);
    connect(ButtonOk, &QPushButton::clicked, this, &TSysConfigForm::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TSysConfigForm::ButtonCancelClick);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(ButtonOk);
    buttonRow->addWidget(ButtonCancel);

    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(languageFrame);
    rightColumn->addWidget(curveFrame);
    auto* topRow = new QHBoxLayout;
    topRow->addWidget(commFrame, 1);
    topRow->addLayout(rightColumn);
    auto* main = new QVBoxLayout(this);
    main->addLayout(topRow);
    main->addWidget(modeFrame);
    // The features' groups side by side below the mode settings.
    Groups = Host.CreateSettingsGroups(this);
    Groups.removeAll(nullptr);
    if (!Groups.isEmpty()) {
        auto* groupRow = new QHBoxLayout;
        for (SysConfigGroup* group : Groups)
            groupRow->addWidget(group, 1);
        main->addLayout(groupRow);
    }
    main->addLayout(buttonRow);
    // Fixed size: the dialog takes the size its contents need and cannot be resized.
    main->setSizeConstraint(QLayout::SetFixedSize);

    // Keyboard order: port settings, language, curve, mode tabs, mode fields, buttons.
    QList<QWidget*> order{ComboBoxCommPort, ComboBoxCommBaud, ComboBoxCommParity, SpinEditLoadAddress,
                          RadioLanguageOptionSet1, RadioLanguageOptionSet2, RadioLanguageOptionChinese,
                          RadioLanguageOptionEnglish, iAnalogCurveTrackRate, SpinEditCurveLineWidth};
    for (const ModePanel& mode : Modes)
        order << mode.Tab;
    for (const ModePanel& mode : Modes)
        for (QDoubleSpinBox* field : mode.Fields)
            order << field;
    for (SysConfigGroup* group : Groups)
        for (QWidget* control : group->findChildren<QWidget*>())
            if (control->focusPolicy() & Qt::TabFocus)
                order << control;
    order << ButtonOk << ButtonCancel;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The order matters: page 0 is shown first so that SettingsPage is set, and each limit maximum is
// set before its value. ChangeLanguage comes last because it reads each page's LimitOpen.
void TSysConfigForm::FormCreate()
{
    SetModePageControlShow(0);

    const SysConfigValues values = SysConfigValuesFromSystemPara();
    ComboBoxCommPort->setEditText(values.CommPortText);
    ComboBoxCommBaud->setEditText(values.CommBaudText);
    SpinEditLoadAddress->setValue(values.LoadAddress);
    ComboBoxCommParity->setCurrentIndex(values.CommParityIndex);

    // Both buttons of each group are set explicitly, so exactly one per group starts checked.
    RadioLanguageOptionSet1->setChecked(values.AutoDetectLanguage);
    RadioLanguageOptionSet2->setChecked(!values.AutoDetectLanguage);
    RadioLanguageOptionChinese->setChecked(values.ManualChinese);
    RadioLanguageOptionEnglish->setChecked(!values.ManualChinese);

    // Values are rounded as they will be stored before the fields see them, so a field
    // never applies a rounding of its own to a value it is given.
    iAnalogCurveTrackRate->setValue(RoundHalfEvenDecimal(values.CurveTrackRate, 2));
    SpinEditCurveLineWidth->setValue(values.CurveLineWidth);

    // Bounds of the limit fields before their values. CV, CC and CW are bounded by the
    // model's ratings; the resistance limit has no rating and keeps the open bound.
    const std::array<std::optional<double>, ModeCount> ratings{SystemPara.RatedVoltage, SystemPara.RatedCurrent,
                                                               std::nullopt, SystemPara.RatedPower};
    for (int page = 0; page < ModeCount; ++page) {
        ModePanel& mode = Modes[page];
        const ModeKnobPara& knob = values.knob(ModeDescriptions[page].Mode);
        // Open when a rating exists but is 0 or less. CR has no rating, so its LimitOpen stays
        // false and its page never shows the notice.
        mode.LimitOpen = ratings[page] && *ratings[page] <= 0;
        // Setting the bound first keeps setValue from clamping the value to the old one. For CR
        // with a stored 150000, the maximum becomes max(100000, 150000) = 150000 and the value
        // survives. With a voltage rating of 150 and a stored 200, the maximum is 150 and the
        // field shows 150.
        mode.Fields[3]->setMaximum(ratings[page] ? LimitFieldUpperBound(*ratings[page], knob.MAX)
                                                 : std::max(OpenLimitBound, knob.MAX));
        const std::array<double, 4> stored{knob.DirectKey, knob.PageUpDown, knob.MouseScroll, knob.MAX};
        // Rounded to the fields' 3 decimals, matching the existing comment's reasoning.
        for (int row = 0; row < 4; ++row)
            mode.Fields[row]->setValue(RoundHalfEvenDecimal(stored[row], 3));
    }

    // SettingsPage is 0 here, set by the call at the top.
    LabelLimitNotice->setVisible(Modes[SettingsPage].LimitOpen);

    // The ini file is opened only when there are groups to load.
    if (!Groups.isEmpty()) {
        const IniFile file(IniPath);
        for (SysConfigGroup* group : Groups)
            group->Load(file);
    }

    // Fires 10 ms after the event loop runs, then fills the port list through
    // TimerEnumComPortsTimer.
    TimerEnumComPorts.start();
    // Needed because the setChecked calls above do not emit clicked.
    ApplyLanguageOptionEnabling();
    ChangeLanguage(UILanguage);
}

// The dialog does not take its texts from installed translators. On a LanguageChange it re-applies
// UILanguage through SysConfigText, so the captions stay in that one language.
void TSysConfigForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ChangeLanguage(UILanguage);
        setWindowTitle(SysConfigText(UILanguage, WindowCaption));
    }
    QDialog::changeEvent(event);
}

void TSysConfigForm::ChangeLanguage(quint8 language)
{
    // Repaints are held back while about forty texts change and are enabled again at the end.
    setUpdatesEnabled(false);
    const auto text = [language](const char* source) { return SysConfigText(language, source); };

    for (int page = 0; page < ModeCount; ++page) {
        ModePanel& mode = Modes[page];
        // The three step captions are the same on every page; only the limit caption follows the
        // page.
        for (int row = 0; row < 3; ++row)
            mode.Captions[row]->setText(text(StepCaptions[row]));
        mode.Captions[3]->setText(text(LimitCaptions[page]));
    }
    LabelComm->setText(text(CaptionComm));
    LabelComm1->setText(text(CaptionComm1));
    LabelComm2->setText(text(CaptionComm2));
    LabelComm3->setText(text(CaptionComm3));
    LabelComm4->setText(text(CaptionComm4));
    LabelLanguage->setText(text(CaptionLanguage));
    RadioLanguageOptionSet1->setText(text(CaptionOptionSet1));
    RadioLanguageOptionSet2->setText(text(CaptionOptionSet2));
    RadioLanguageOptionChinese->setText(text(CaptionChinese));
    RadioLanguageOptionEnglish->setText(text(CaptionEnglish));
    LabelCurve->setText(text(CaptionCurve));
    LabelCurve1->setText(text(CaptionCurve1));
    LabelCurve2->setText(text(CaptionCurve2));
    ButtonOk->setText(text(CaptionOk));
    ButtonCancel->setText(text(CaptionCancel));

    // The resistance unit is the main window's; before it has set one, the unit of
    // the language stands in.
    const QString resistanceUnit =
        !ResistanceUnit.isEmpty() ? ResistanceUnit : (language == 0 ? QStringLiteral("Ω") : QStringLiteral("Oh"));
    // Modes[2] is the CR page in ModeDescriptions order, and all four of its unit labels get the
    // resistance unit.
    for (QLabel* unit : Modes[2].Units)
        unit->setText(resistanceUnit);

    // Names for assistive technology: fields are named by the caption beside them.
    ComboBoxCommPort->setAccessibleName(LabelComm3->text());
    ComboBoxCommBaud->setAccessibleName(LabelComm2->text());
    ComboBoxCommParity->setAccessibleName(LabelComm4->text());
    SpinEditLoadAddress->setAccessibleName(LabelComm1->text());
    iAnalogCurveTrackRate->setAccessibleName(LabelCurve1->text());
    SpinEditCurveLineWidth->setAccessibleName(LabelCurve2->text());
    const QString notice = text(LimitOpenNotice);
    for (int page = 0; page < ModeCount; ++page) {
        ModePanel& mode = Modes[page];
        for (int row = 0; row < 4; ++row)
            mode.Fields[row]->setAccessibleName(mode.Tab->text() + QLatin1Char(' ') + mode.Captions[row]->text());
        // The notice is cleared on limits that are not open, so a tooltip left from earlier cannot
        // remain.
        mode.Fields[3]->setToolTip(mode.LimitOpen ? notice : QString());
        mode.Fields[3]->setAccessibleDescription(mode.LimitOpen ? notice : QString());
    }
    LabelLimitNotice->setText(notice);
    for (SysConfigGroup* group : Groups)
        group->ChangeLanguage(language);
    setUpdatesEnabled(true);
}

// Clamps page to 0 to 3, so 7 shows page 3. It updates the visible panel, the tab marks, the
// checked state, the cursors and the bold font, and the notice follows the new page's LimitOpen.
void TSysConfigForm::SetModePageControlShow(int page)
{
    page = std::clamp(page, 0, ModeCount - 1);
    ModePages->setCurrentIndex(page);
    for (int i = 0; i < ModeCount; ++i) {
        ModePanel& mode = Modes[i];
        const bool selected = i == page;
        mode.TabMark->setVisible(selected);
        mode.Tab->setChecked(selected);
        mode.Tab->setCursor(selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
        QFont font = mode.Tab->font();
        font.setBold(selected);
        mode.Tab->setFont(font);
    }
    LabelLimitNotice->setVisible(Modes[page].LimitOpen);
    SettingsPage = page;
}

// Clicking the tab that is already shown only checks it again and leaves the page as it is.
void TSysConfigForm::SelectModePage(int page)
{
    if (SettingsPage != page)
        SetModePageControlShow(page);
    else
        Modes[page].Tab->setChecked(true);
}

void TSysConfigForm::LabelSelectModePage1Click() { SelectModePage(0); }
void TSysConfigForm::LabelSelectModePage2Click() { SelectModePage(1); }
void TSysConfigForm::LabelSelectModePage3Click() { SelectModePage(2); }
void TSysConfigForm::LabelSelectModePage4Click() { SelectModePage(3); }

// Chinese and English are enabled only under manual setting. They keep their checked state while
// disabled, so FieldValues still reads ManualChinese in auto mode.
void TSysConfigForm::ApplyLanguageOptionEnabling()
{
    const bool manual = RadioLanguageOptionSet2->isChecked();
    RadioLanguageOptionChinese->setEnabled(manual);
    RadioLanguageOptionEnglish->setEnabled(manual);
}

void TSysConfigForm::RadioLanguageOptionSet1Click() { ApplyLanguageOptionEnabling(); }
void TSysConfigForm::RadioLanguageOptionSet2Click() { ApplyLanguageOptionEnabling(); }

void TSysConfigForm::EnumComPorts()
{
    // With no PortLister set, no ports are listed. Every port is passed to ComPortLabels by name,
    // and only those with a non-empty BusKind are also passed in known.
    const QList<PortBusKind> ports = PortLister ? PortLister() : QList<PortBusKind>{};
    QStringList names;
    QList<PortBusKind> known;
    for (const PortBusKind& port : ports) {
        names << port.Name;
        if (!port.BusKind.isEmpty())
            known << port;
    }
    // Appends to the box; the single-shot timer keeps this to one call per dialog.
    ComboBoxCommPort->addItems(ComPortLabels(names, known));
}

void TSysConfigForm::TimerEnumComPortsTimer()
{
    TimerEnumComPorts.stop();
    // Filling an editable box selects its first item; the operator's text is kept.
    const QString portText = ComboBoxCommPort->currentText();
    // Any exception from reading or labelling the ports is swallowed here, and the operator's text
    // is still restored below.
    try {
        EnumComPorts();
    } catch (...) {
        // A port list that cannot be read leaves the box short; a port can still be typed.
    }
    QStringList items;
    for (int i = 0; i < ComboBoxCommPort->count(); ++i)
        items << ComboBoxCommPort->itemText(i);
    // PortTextAfterEnum decides the edit text from what the operator had and the items now in the
    // box.
    ComboBoxCommPort->setEditText(PortTextAfterEnum(portText, items));
}

// Returns the dialog's own fields as SysConfigValues. Each page's row values go to values.knob()
// by mode constant, not by page index.
SysConfigValues TSysConfigForm::FieldValues()
{
    // Take over what is typed but not yet committed to the fields.
    for (QAbstractSpinBox* field : findChildren<QAbstractSpinBox*>())
        field->interpretText();

    SysConfigValues values;
    values.CommPortText = ComboBoxCommPort->currentText();
    values.CommBaudText = ComboBoxCommBaud->currentText();
    values.CommParityIndex = ComboBoxCommParity->currentIndex();
    values.LoadAddress = SpinEditLoadAddress->value();
    values.AutoDetectLanguage = RadioLanguageOptionSet1->isChecked();
    values.ManualChinese = RadioLanguageOptionChinese->isChecked();
    values.CurveTrackRate = iAnalogCurveTrackRate->value();
    values.CurveLineWidth = SpinEditCurveLineWidth->value();
    for (int page = 0; page < ModeCount; ++page) {
        const ModePanel& mode = Modes[page];
        values.knob(ModeDescriptions[page].Mode) = {mode.Fields[0]->value(), mode.Fields[1]->value(),
                                                    mode.Fields[2]->value(), mode.Fields[3]->value()};
    }
    return values;
}

// Groups are checked in order and checking stops at the first refusal. That group's message is
// shown, its first invalid field is focused, and later groups are not validated.
bool TSysConfigForm::FeatureGroupsValid()
{
    for (SysConfigGroup* group : Groups) {
        // What is typed but not yet committed counts.
        for (QAbstractSpinBox* field : group->findChildren<QAbstractSpinBox*>())
            field->interpretText();
        const QString refusal = group->Validate();
        if (refusal.isEmpty())
            continue;
        ShowMessage(MessageKind::Warning, refusal);
        if (QWidget* field = group->FirstInvalidField())
            field->setFocus(Qt::OtherFocusReason);
        return false;
    }
    return true;
}

// Runs from ApplySysConfig's close callback, so it comes only after the SystemPara section was
// stored. BeginUpdate and EndUpdate group every Store into one save, and a false return from one
// group does not stop the others.
void TSysConfigForm::StoreFeatureGroups()
{
    if (Groups.isEmpty())
        return;
    // One save for all groups, after the dialog's own section was written.
    IniFile file(IniPath);
    file.BeginUpdate();
    for (SysConfigGroup* group : Groups)
        group->Store(file);
    file.EndUpdate();
}

void TSysConfigForm::ButtonOkClick()
{
    // Feature groups are checked first: a refusal leaves every setting as it was.
    if (!FeatureGroupsValid())
        return;
    // The callback runs only when ApplySysConfig accepts the values. It stores the feature groups,
    // hides the dialog and accepts it, so exec() in Execute returns.
    const bool stored = ApplySysConfig(FieldValues(), Host, [this] {
        StoreFeatureGroups();
        hide();
        accept();
    });
    // ApplySysConfig refused the baud text and stored nothing. Focusing the box and selecting its
    // text lets the operator retype it straight away.
    if (!stored) {
        ComboBoxCommBaud->setFocus();
        ComboBoxCommBaud->lineEdit()->selectAll();
    }
}

// Nothing is stored: neither SystemPara nor any feature group.
void TSysConfigForm::ButtonCancelClick()
{
    reject();
}
