/*
 * Builds the battery discharge dialog, which holds the plot and readout strip, the step table with
 * its pop-up menu, the capacitor, end-condition and timed-save groups, and the buttons. It serves
 * as the BatteryRunHost of a BatteryRunEngine that does the run itself. The constructor creates
 * the step model and the engine, making its own clock and row log when none are given. FormCreate
 * then builds the widgets, connects the engine's signals to them and loads the parameter file into
 * the record and the controls. Closing, or destruction without a close, runs FormCloseQuery once:
 * it ends the run through CloseRun, then writes the controls back to the parameter file.
 */
#include "battery/BatteryTest_Unit.h"

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/Messages.h"
#include "battery/BatteryClock.h"
#include "battery/BatteryPlot.h"
#include "battery/BatteryRowLog.h"
#include "battery/BatteryStepModel.h"
#include "battery/BatteryTexts.h"
#include "battery/BatteryWindowHost.h"
#include "charts/PlotToolStrip.h"
#include "results/ResultQueryForm.h"
#include "ui/DisplayFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The window gets exactly this size at the end of FormCreate, so the layouts below fill a fixed
// area.
constexpr int kDesignWidth = 1014;
constexpr int kDesignHeight = 702;

// The style sheet selects the frame by its object name, so the background and border apply to this
// panel only and not to frames inside it.
QFrame* GroupPanel(const char* name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setStyleSheet(QStringLiteral("QFrame#%1{background:#e9eef4;border:1px solid #b8c4d2;border-radius:5px;}")
                             .arg(QString::fromLatin1(name)));
    return panel;
}

QLabel* GroupTitle(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("font-weight:bold;color:#1d3f66;"));
    return label;
}

QLabel* NamedLabel(const char* name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Number fields cover 0 to maximum with the given decimals and no arrow buttons. Their accessible
// name starts as the object name, and Retranslate replaces it with a caption for most fields.
QDoubleSpinBox* NumberField(const char* name, int decimals, double maximum, QWidget* parent)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(QString::fromLatin1(name));
    field->setDecimals(decimals);
    field->setRange(0, maximum);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setAlignment(Qt::AlignRight);
    field->setMinimumWidth(96);
    return field;
}

// Integer fields cover 0 to maximum; the run-time fields use 99 for hours and 59 for minutes and
// seconds.
QSpinBox* IntegerField(const char* name, int maximum, QWidget* parent)
{
    auto* field = new QSpinBox(parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setAccessibleName(QString::fromLatin1(name));
    field->setRange(0, maximum);
    field->setAlignment(Qt::AlignRight);
    field->setButtonSymbols(QAbstractSpinBox::NoButtons);
    field->setFixedWidth(40);
    return field;
}

QCheckBox* CheckBox(const char* name, QWidget* parent)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

QPushButton* Button(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumSize(104, 34);
    return button;
}

// The value a number field holds as shown (a typed value not yet confirmed included).
double FieldValue(const QDoubleSpinBox* field)
{
    // The text is parsed in the field's own locale so a number typed but not yet confirmed is
    // counted.
    bool ok = false;
    const double typed = field->locale().toDouble(field->cleanText(), &ok);
    // A typed value is held to the field's range, so "12000" in a 0 to 10000 field gives 10000.
    // Text that does not parse, such as an empty field, falls back to the stored value.
    return ok ? std::clamp(typed, field->minimum(), field->maximum()) : field->value();
}

} // namespace

TBatteryTestForm::TBatteryTestForm(LoadLink& link, BatteryWindowHost& host, QWidget* parent, BatteryClock* clock,
                                   BatteryRowLog* log)
    : QDialog(parent)
    , link_(link)
    , host_(host)
{
    // Both the clock and the log are made here only when the caller passed none; the engine below
    // takes the given one, if any, otherwise the owned one.
    if (!clock)
        ownClock_ = std::make_unique<SystemBatteryClock>();
    if (!log)
        ownLog_ = std::make_unique<ResultStoreRowLog>(host_.ProgramFolder());
    // The model must exist before the engine, which holds a reference to it, and before
    // FormCreate, which sets it on the table view.
    steps_ = new BatteryStepModel(this);
    // The window passes itself as the host, so the engine calls back into WriteBatteryTestPara,
    // the capacitor fields, SelectStepRow and ResendConsoleSetValue.
    engine_ = new BatteryRunEngine(link_, *steps_, para_, log ? *log : *ownLog_, clock ? *clock : *ownClock_, *this,
                                   this);
    FormCreate();
}

TBatteryTestForm::~TBatteryTestForm()
{
    // Destroyed without a close (the owner went away): the run must not outlive it.
    if (!closing_)
        FormCloseQuery();
    // The run goes before the clock and the log it uses (members of this window).
    delete engine_;
    // Deleting a child QObject removes it from this window's children, so ~QObject does not delete
    // it a second time.
    engine_ = nullptr;
}

void TBatteryTestForm::FormCreate()
{
    setObjectName(QStringLiteral("TBatteryTestForm"));
    // These flags leave the title bar with a title and a minimise button only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    // Order matters: the widgets must exist before the engine's signals are connected to them.
    // ReadBatteryTestPara fills the controls, and Retranslate needs every label and the engine's
    // row count.
    BuildWindow();
    BindEngine();
    ReadBatteryTestPara();
    Retranslate();
    iPlotBattery->setCurveLineWidth(SystemPara.CurveLineWidth);
    iPlotBattery->toolStrip()->setFileFolder(host_.ProgramFolder());
    setFixedSize(kDesignWidth, kDesignHeight);
}

void TBatteryTestForm::BuildWindow()
{
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(10, 8, 10, 10);
    outer->setHorizontalSpacing(10);
    outer->setVerticalSpacing(8);

    // Upper left: tool strip, plot, readout strip.
    auto* plotColumn = new QVBoxLayout;
    plotColumn->setSpacing(3);
    // The plot provides its own tool strip, placed above it in the same column.
    iPlotBattery = new BatteryPlot(this);
    plotColumn->addWidget(iPlotBattery->toolStrip());
    plotColumn->addWidget(iPlotBattery, 1);
    plotColumn->addWidget(BuildReadoutStrip());
    // The plot column spans columns 0 to 2 of the top row; the right-hand column spans both rows
    // in column 3.
    outer->addLayout(plotColumn, 0, 0, 1, 3);

    // Right: step table above the capacitor group.
    auto* right = new QVBoxLayout;
    right->setSpacing(8);
    right->addWidget(BuildStepGroup(), 1);
    right->addWidget(BuildCapacitorGroup());
    outer->addLayout(right, 0, 3, 2, 1);

    // Bottom: end conditions, timed save, the buttons.
    outer->addWidget(BuildEndConditionGroup(), 1, 0);
    outer->addWidget(BuildSaveGroup(), 1, 1);
    auto* buttons = new QGridLayout;
    buttons->setSpacing(8);
    ButtonStart = Button("ButtonStart", this);
    ButtonStop = Button("ButtonStop", this);
    ButtonReport = Button("ButtonReport", this);
    ButtonCancel = Button("ButtonCancel", this);
    // As the default button, Start is triggered by Enter while the dialog has focus.
    ButtonStart->setDefault(true);
    buttons->addWidget(ButtonStart, 0, 0);
    buttons->addWidget(ButtonStop, 1, 0);
    buttons->addWidget(ButtonReport, 0, 1);
    buttons->addWidget(ButtonCancel, 1, 1);
    outer->addLayout(buttons, 1, 2, Qt::AlignCenter);
    outer->setRowStretch(0, 1);
    outer->setColumnStretch(0, 3);
    outer->setColumnStretch(1, 3);
    outer->setColumnStretch(3, 0);

    // Stop stays disabled until the engine reports a run through runStateChanged.
    ButtonStop->setEnabled(false);
    connect(ButtonStart, &QPushButton::clicked, this, &TBatteryTestForm::ButtonStartClick);
    connect(ButtonStop, &QPushButton::clicked, this, &TBatteryTestForm::ButtonStopClick);
    connect(ButtonReport, &QPushButton::clicked, this, &TBatteryTestForm::ButtonReportClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &TBatteryTestForm::ButtonCancelClick);
}

QFrame* TBatteryTestForm::BuildReadoutStrip()
{
    PanelMonitorDataMain = new QFrame(this);
    PanelMonitorDataMain->setObjectName(QStringLiteral("PanelMonitorDataMain"));
    PanelMonitorDataMain->setStyleSheet(
        QStringLiteral("QFrame#PanelMonitorDataMain{background:#0b2f55;border-radius:4px;}"
                       "QLabel{color:#cfe3ff;} QLabel[value=\"true\"]{color:#7CFC9A;font-size:15pt;font-weight:bold;}"
                       "QLabel#LabelRowsNotWritten{color:#ff8080;font-weight:bold;}"));
    auto* grid = new QGridLayout(PanelMonitorDataMain);
    grid->setContentsMargins(10, 4, 10, 4);
    grid->setVerticalSpacing(0);
    // The four arrays below run in parallel: entry i gives the title label, the value label, its
    // text before any reading, and the member that receives the value label.
    const char* titles[5] = {"LabelMonitorVoltageTitle", "LabelMonitorCurrentTitle", "LabelMonitorCapacityTitle",
                             "LabelMonitorStartVoltageTitle", "LabelMonitorRunTimeTitle"};
    const char* values[5] = {"LabelMonitorVoltage", "LabelMonitorCurrent", "LabelMonitorCapacity",
                             "LabelMonitorStartVoltage", "LabelMonitorRunTime"};
    const char* initial[5] = {"0.0000", "0.0000", "0.00000", "0.0000", "00:00:00"};
    QLabel** valueLabels[5] = {&LabelMonitorVoltage, &LabelMonitorCurrent, &LabelMonitorCapacity,
                               &LabelMonitorStartVoltage, &LabelMonitorRunTime};
    for (int i = 0; i < 5; ++i) {
        LabelMonitorTitle[i] = NamedLabel(titles[i], PanelMonitorDataMain);
        QLabel* value = NamedLabel(values[i], PanelMonitorDataMain);
        // The dynamic property selects the QLabel[value="true"] rule of the strip's style sheet,
        // giving the value labels their larger green text.
        value->setProperty("value", true);
        value->setText(QString::fromLatin1(initial[i]));
        *valueLabels[i] = value;
        grid->addWidget(LabelMonitorTitle[i], 0, i);
        grid->addWidget(value, 1, i);
        grid->setColumnStretch(i, 1);
    }
    // This label stays hidden until ShowRowsNotWritten receives a count above zero.
    LabelRowsNotWritten = NamedLabel("LabelRowsNotWritten", PanelMonitorDataMain);
    LabelRowsNotWritten->hide();
    grid->addWidget(LabelRowsNotWritten, 2, 0, 1, 5);
    return PanelMonitorDataMain;
}

QFrame* TBatteryTestForm::BuildEndConditionGroup()
{
    PanelBatteryTestSetMain = GroupPanel("PanelBatteryTestSetMain", this);
    auto* grid = new QGridLayout(PanelBatteryTestSetMain);
    grid->setContentsMargins(10, 6, 10, 8);
    grid->setVerticalSpacing(4);
    LabelSetMain = GroupTitle("LabelSetMain", PanelBatteryTestSetMain);
    grid->addWidget(LabelSetMain, 0, 0, 1, 2);
    CheckRadioBoxSafeVoltage = CheckBox("CheckRadioBoxSafeVoltage", PanelBatteryTestSetMain);
    iAnalogSetSafeVoltage = NumberField("iAnalogSetSafeVoltage", 4, 100000000, PanelBatteryTestSetMain);
    iAnalogSetSafeVoltage->setSuffix(QStringLiteral(" V"));
    CheckRadioBoxRunTime = CheckBox("CheckRadioBoxRunTime", PanelBatteryTestSetMain);
    iIntegerSetRunTimeH = IntegerField("iIntegerSetRunTimeH", 99, PanelBatteryTestSetMain);
    iIntegerSetRunTimeM = IntegerField("iIntegerSetRunTimeM", 59, PanelBatteryTestSetMain);
    iIntegerSetRunTimeS = IntegerField("iIntegerSetRunTimeS", 59, PanelBatteryTestSetMain);
    CheckRadioBoxRunCapacity = CheckBox("CheckRadioBoxRunCapacity", PanelBatteryTestSetMain);
    iAnalogSetRunCapacity = NumberField("iAnalogSetRunCapacity", 5, 100000000, PanelBatteryTestSetMain);
    iAnalogSetRunCapacity->setSuffix(QStringLiteral(" AH"));

    auto* time = new QHBoxLayout;
    time->setSpacing(2);
    // Each run-time field is followed by its unit letter on the same line.
    for (auto [field, unit] : {std::pair{iIntegerSetRunTimeH, "H"}, std::pair{iIntegerSetRunTimeM, "M"},
                               std::pair{iIntegerSetRunTimeS, "S"}}) {
        time->addWidget(field);
        auto* label = new QLabel(QString::fromLatin1(unit), PanelBatteryTestSetMain);
        time->addWidget(label);
        time->addSpacing(2);
    }
    time->addStretch(1);
    grid->addWidget(CheckRadioBoxSafeVoltage, 1, 0);
    grid->addWidget(iAnalogSetSafeVoltage, 1, 1);
    grid->addWidget(CheckRadioBoxRunTime, 2, 0);
    grid->addLayout(time, 2, 1);
    grid->addWidget(CheckRadioBoxRunCapacity, 3, 0);
    grid->addWidget(iAnalogSetRunCapacity, 3, 1);
    grid->setColumnStretch(1, 1);
    // All three boxes share one handler, which reapplies all three enabling rules at once.
    for (QCheckBox* box : {CheckRadioBoxSafeVoltage, CheckRadioBoxRunTime, CheckRadioBoxRunCapacity})
        connect(box, &QCheckBox::clicked, this, &TBatteryTestForm::CheckRadioBoxSafeVoltageClick);
    return PanelBatteryTestSetMain;
}

QFrame* TBatteryTestForm::BuildSaveGroup()
{
    PanelBatteryTestSaveMain = GroupPanel("PanelBatteryTestSaveMain", this);
    auto* grid = new QGridLayout(PanelBatteryTestSaveMain);
    grid->setContentsMargins(10, 6, 10, 8);
    grid->setVerticalSpacing(4);
    LabelSaveMain = GroupTitle("LabelSaveMain", PanelBatteryTestSaveMain);
    CheckRadioBoxSaveTime = CheckBox("CheckRadioBoxSaveTime", PanelBatteryTestSaveMain);
    CheckRadioBoxSaveStartVoltage = CheckBox("CheckRadioBoxSaveStartVoltage", PanelBatteryTestSaveMain);
    LabelBatteryTestSaveTime = NamedLabel("LabelBatteryTestSaveTime", PanelBatteryTestSaveMain);
    iAnalogSaveTime = NumberField("iAnalogSaveTime", 1, 86400, PanelBatteryTestSaveMain);
    // Raising the minimum after NumberField set 0 makes the save interval 1 to 86400 s, so it is
    // never 0.
    iAnalogSaveTime->setMinimum(1);
    iAnalogSaveTime->setSuffix(QStringLiteral(" S"));
    LabelBatteryTestDBName = NamedLabel("LabelBatteryTestDBName", PanelBatteryTestSaveMain);
    EditTestDBName = new QLineEdit(PanelBatteryTestSaveMain);
    EditTestDBName->setObjectName(QStringLiteral("EditTestDBName"));
    // The file name is limited to 30 characters as typed.
    EditTestDBName->setMaxLength(30);
    LabelBatteryTestSaveTime->setBuddy(iAnalogSaveTime);
    LabelBatteryTestDBName->setBuddy(EditTestDBName);

    auto* head = new QHBoxLayout;
    head->addWidget(LabelSaveMain);
    head->addSpacing(12);
    head->addWidget(CheckRadioBoxSaveTime);
    head->addStretch(1);
    grid->addLayout(head, 0, 0, 1, 2);
    grid->addWidget(CheckRadioBoxSaveStartVoltage, 1, 0, 1, 2);
    grid->addWidget(LabelBatteryTestSaveTime, 2, 0);
    grid->addWidget(iAnalogSaveTime, 2, 1);
    grid->addWidget(LabelBatteryTestDBName, 3, 0);
    grid->addWidget(EditTestDBName, 3, 1);
    grid->setColumnStretch(1, 1);
    connect(CheckRadioBoxSaveTime, &QCheckBox::clicked, this, &TBatteryTestForm::CheckRadioBoxSaveTimeClick);
    // When editing ends, EditTestDBNameExit trims the name and puts back Sample1 if it is empty.
    connect(EditTestDBName, &QLineEdit::editingFinished, this, &TBatteryTestForm::EditTestDBNameExit);
    return PanelBatteryTestSaveMain;
}

QFrame* TBatteryTestForm::BuildStepGroup()
{
    PanelBatteryTestListMain = GroupPanel("PanelBatteryTestListMain", this);
    auto* box = new QVBoxLayout(PanelBatteryTestListMain);
    box->setContentsMargins(8, 6, 8, 8);
    LabelListMain = GroupTitle("LabelListMain", PanelBatteryTestListMain);
    AdvStringGridTest = new QTableView(PanelBatteryTestListMain);
    AdvStringGridTest->setObjectName(QStringLiteral("AdvStringGridTest"));
    AdvStringGridTest->setAccessibleName(QStringLiteral("AdvStringGridTest"));
    AdvStringGridTest->setModel(steps_);
    AdvStringGridTest->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any trigger, such as a click or a typed key, opens the cell editor, so edits reach
    // BatteryStepModel::setData directly.
    AdvStringGridTest->setEditTriggers(QAbstractItemView::AllEditTriggers);
    AdvStringGridTest->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AdvStringGridTest->horizontalHeader()->setDefaultSectionSize(86);
    AdvStringGridTest->verticalHeader()->setDefaultSectionSize(24);
    AdvStringGridTest->verticalHeader()->setMinimumWidth(28);
    // The view is fixed at 224 pixels wide, which fits its two 86-pixel columns.
    AdvStringGridTest->setFixedWidth(2 * 86 + 34 + 18);
    AdvStringGridTest->setContextMenuPolicy(Qt::CustomContextMenu);
    CheckRadioBoxTestRepeat = CheckBox("CheckRadioBoxTestRepeat", PanelBatteryTestListMain);
    box->addWidget(LabelListMain);
    box->addWidget(AdvStringGridTest, 1);
    box->addWidget(CheckRadioBoxTestRepeat);

    PopupMenuBatteryTest = new QMenu(this);
    PopupMenuBatteryTest->setObjectName(QStringLiteral("PopupMenuBatteryTest"));
    // Each action starts with an empty text that Retranslate fills in. It gets its object name and
    // is connected to its handler on this window.
    auto action = [this](const char* name, void (TBatteryTestForm::*handler)()) {
        auto* a = PopupMenuBatteryTest->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    PopupMenuBatteryTestAdd = action("PopupMenuBatteryTestAdd", &TBatteryTestForm::PopupMenuBatteryTestAddClick);
    PopupMenuBatteryTestInsert = action("PopupMenuBatteryTestInsert", &TBatteryTestForm::PopupMenuBatteryTestInsertClick);
    PopupMenuBatteryTestDelete = action("PopupMenuBatteryTestDelete", &TBatteryTestForm::PopupMenuBatteryTestDeleteClick);
    PopupMenuBatteryTest->addSeparator();
    PopupMenuBatteryTestDeleteAll = action("PopupMenuBatteryTestDeleteAll", &TBatteryTestForm::PopupMenuBatteryTestDeleteAllClick);
    connect(AdvStringGridTest, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // The click position is given in viewport coordinates and is mapped to the screen before
        // the menu pops up.
        PopupMenuBatteryTest->popup(AdvStringGridTest->viewport()->mapToGlobal(pos));
    });
    // The menu's commands also work from the keyboard while the table has the focus.
    for (QAction* a : {PopupMenuBatteryTestAdd, PopupMenuBatteryTestInsert, PopupMenuBatteryTestDelete,
                       PopupMenuBatteryTestDeleteAll})
        AdvStringGridTest->addAction(a);
    PopupMenuBatteryTestInsert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Insert));
    PopupMenuBatteryTestDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* a : {PopupMenuBatteryTestInsert, PopupMenuBatteryTestDelete})
        a->setShortcutContext(Qt::WidgetShortcut);
    return PanelBatteryTestListMain;
}

QFrame* TBatteryTestForm::BuildCapacitorGroup()
{
    PanelCapacitorMain = GroupPanel("PanelCapacitorMain", this);
    auto* grid = new QGridLayout(PanelCapacitorMain);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setVerticalSpacing(4);
    LabelCapacitorMain = GroupTitle("LabelCapacitorMain", PanelCapacitorMain);
    CheckRadioBoxCapacitor = CheckBox("CheckRadioBoxCapacitor", PanelCapacitorMain);
    iAnalogCapVoltageStart = NumberField("iAnalogCapVoltageStart", 4, 10000, PanelCapacitorMain);
    iAnalogCapVoltageStop = NumberField("iAnalogCapVoltageStop", 4, 10000, PanelCapacitorMain);
    iAnalogCapTime = NumberField("iAnalogCapTime", 1, 1e9, PanelCapacitorMain);
    iAnalogCapacity = NumberField("iAnalogCapacity", 4, 1e12, PanelCapacitorMain);
    // The two measured values are shown, never typed: disabled on pale green.
    for (QDoubleSpinBox* field : {iAnalogCapTime, iAnalogCapacity}) {
        field->setReadOnly(true);
        field->setEnabled(false);
        field->setStyleSheet(QStringLiteral("QDoubleSpinBox{background:#d8f5d0;}"));
    }
    const char* names[5] = {"LabelCap1", "LabelCap2", "LabelCap3", "LabelCap4", "LabelCap5"};
    for (int i = 0; i < 5; ++i)
        LabelCap[i] = NamedLabel(names[i], PanelCapacitorMain);
    // The buddies link the two voltage captions to the fields they describe.
    LabelCap[0]->setBuddy(iAnalogCapVoltageStart);
    LabelCap[1]->setBuddy(iAnalogCapVoltageStop);
    auto* head = new QHBoxLayout;
    head->addWidget(LabelCapacitorMain);
    head->addStretch(1);
    head->addWidget(CheckRadioBoxCapacitor);
    grid->addLayout(head, 0, 0, 1, 2);
    QDoubleSpinBox* fields[4] = {iAnalogCapVoltageStart, iAnalogCapVoltageStop, iAnalogCapTime, iAnalogCapacity};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(LabelCap[i], i + 1, 0);
        grid->addWidget(fields[i], i + 1, 1);
    }
    // The fifth caption, the farad unit, sits alone below the four label-field rows.
    grid->addWidget(LabelCap[4], 5, 0, Qt::AlignHCenter | Qt::AlignTop);
    connect(CheckRadioBoxCapacitor, &QCheckBox::clicked, this, &TBatteryTestForm::CheckRadioBoxCapacitorClick);
    return PanelCapacitorMain;
}

void TBatteryTestForm::BindEngine()
{
    BatteryRunEngine* e = engine_;
    connect(e, &BatteryRunEngine::runStateChanged, this, &TBatteryTestForm::SetRunControls);
    // Readings come with every reply; the labels are drawn once per display frame.
    connect(e, &BatteryRunEngine::readingShown, this, [this](const QString& v, const QString& i) {
        DisplayFrame::SetLabelText(LabelMonitorVoltage, v);
        DisplayFrame::SetLabelText(LabelMonitorCurrent, i);
    });
    connect(e, &BatteryRunEngine::capacityShown, this,
            [this](const QString& text) { DisplayFrame::SetLabelText(LabelMonitorCapacity, text); });
    // Start voltage and run clock change rarely, so they are written directly instead of through
    // the display frame.
    connect(e, &BatteryRunEngine::startVoltageShown, LabelMonitorStartVoltage, &QLabel::setText);
    connect(e, &BatteryRunEngine::runClockShown, LabelMonitorRunTime, &QLabel::setText);
    connect(e, &BatteryRunEngine::capacitorReset, this, [this] {
        iAnalogCapTime->setValue(0);
        iAnalogCapacity->setValue(0);
    });
    connect(e, &BatteryRunEngine::capacitorMeasured, this, [this](double seconds, double farads, bool valid) {
        iAnalogCapTime->setValue(seconds);
        // When the engine marks the capacitance as not valid, the field keeps its previous value,
        // which is 0 after a capacitorReset.
        if (valid)
            iAnalogCapacity->setValue(farads);
    });
    connect(e, &BatteryRunEngine::plotCleared, this, [this] {
        iPlotBattery->restart();
    });
    connect(e, &BatteryRunEngine::plotPointAdded, iPlotBattery, &BatteryPlot::addReading);
    connect(e, &BatteryRunEngine::rowsNotWrittenChanged, this, &TBatteryTestForm::ShowRowsNotWritten);
    connect(e, &BatteryRunEngine::rowWriteFailed, this, [](const QString& cause) {
        // Shown after the logging tick has finished, so the run keeps logging meanwhile.
        QTimer::singleShot(0, [cause] { ShowMessage(MessageKind::Warning, RowsNotWrittenText(UILanguage, cause)); });
    });
}

// ---- Parameters ---------------------------------------------------------------------------

void TBatteryTestForm::ReadBatteryTestPara()
{
    ::ReadBatteryTestPara(QString(), para_);
    // The record is filled from the parameter file first; each control then takes its value from
    // it.
    CheckRadioBoxSafeVoltage->setChecked(para_.CheckSafeVoltage);
    iAnalogSetSafeVoltage->setValue(para_.SafeVoltage);
    CheckRadioBoxRunTime->setChecked(para_.CheckRunTime);
    iIntegerSetRunTimeH->setValue(para_.RunTimeH);
    iIntegerSetRunTimeM->setValue(para_.RunTimeM);
    iIntegerSetRunTimeS->setValue(para_.RunTimeS);
    CheckRadioBoxRunCapacity->setChecked(para_.CheckRunCapacity);
    iAnalogSetRunCapacity->setValue(para_.RunCapacity);
    CheckRadioBoxSaveTime->setChecked(para_.CheckSaveTime);
    CheckRadioBoxSaveStartVoltage->setChecked(para_.CheckSaveStartVoltage);
    iAnalogSaveTime->setValue(para_.SaveTimeRate);
    EditTestDBName->setText(para_.TestDBName);
    // The table is rebuilt from the record's rows and step total, with at least one step.
    steps_->LoadFrom(para_);
    CheckRadioBoxTestRepeat->setChecked(para_.CheckTestRepeat);
    CheckRadioBoxCapacitor->setChecked(para_.CheckCapacitor);
    iAnalogCapVoltageStart->setValue(para_.CapVoltageStart);
    iAnalogCapVoltageStop->setValue(para_.CapVoltageStop);
    // setChecked does not emit clicked, so the three handlers are called here to make the enabled
    // fields match the loaded boxes.
    CheckRadioBoxSafeVoltageClick();
    CheckRadioBoxSaveTimeClick();
    CheckRadioBoxCapacitorClick();
}

void TBatteryTestForm::WriteBatteryTestPara()
{
    para_.CheckSafeVoltage = CheckRadioBoxSafeVoltage->isChecked();
    // FieldValue is used so a number typed but not yet confirmed is stored too.
    para_.SafeVoltage = FieldValue(iAnalogSetSafeVoltage);
    para_.CheckRunTime = CheckRadioBoxRunTime->isChecked();
    para_.RunTimeH = iIntegerSetRunTimeH->value();
    para_.RunTimeM = iIntegerSetRunTimeM->value();
    para_.RunTimeS = iIntegerSetRunTimeS->value();
    para_.CheckRunCapacity = CheckRadioBoxRunCapacity->isChecked();
    para_.RunCapacity = FieldValue(iAnalogSetRunCapacity);
    para_.CheckSaveTime = CheckRadioBoxSaveTime->isChecked();
    para_.CheckSaveStartVoltage = CheckRadioBoxSaveStartVoltage->isChecked();
    // Adding 0.5 and truncating rounds the 1-decimal interval to whole seconds: 2.5 s becomes 3
    // and 2.4 s becomes 2.
    para_.SaveTimeRate = int(std::trunc(FieldValue(iAnalogSaveTime) + 0.5));
    para_.TestDBName = EditTestDBName->text().trimmed();
    // An empty name is stored as Sample1, the same rule EditTestDBNameExit applies to the field.
    if (para_.TestDBName.isEmpty())
        para_.TestDBName = QStringLiteral("Sample1");
    // The table's rows and step count go into the record before it is written.
    steps_->StoreTo(para_);
    para_.CheckTestRepeat = CheckRadioBoxTestRepeat->isChecked();
    para_.CheckCapacitor = CheckRadioBoxCapacitor->isChecked();
    para_.CapVoltageStart = FieldValue(iAnalogCapVoltageStart);
    para_.CapVoltageStop = FieldValue(iAnalogCapVoltageStop);
    // A read-only parameter file was reported by the main window at start-up.
    ::WriteBatteryTestPara(QString(), para_);
}

// ---- Enabling rules and edits -----------------------------------------------------------

void TBatteryTestForm::CheckRadioBoxSafeVoltageClick()
{
    iAnalogSetSafeVoltage->setEnabled(CheckRadioBoxSafeVoltage->isChecked());
    for (QSpinBox* field : {iIntegerSetRunTimeH, iIntegerSetRunTimeM, iIntegerSetRunTimeS})
        field->setEnabled(CheckRadioBoxRunTime->isChecked());
    iAnalogSetRunCapacity->setEnabled(CheckRadioBoxRunCapacity->isChecked());
}

void TBatteryTestForm::CheckRadioBoxSaveTimeClick()
{
    // This one box enables the start-voltage option, the interval and the file name together.
    const bool on = CheckRadioBoxSaveTime->isChecked();
    CheckRadioBoxSaveStartVoltage->setEnabled(on);
    iAnalogSaveTime->setEnabled(on);
    EditTestDBName->setEnabled(on);
}

void TBatteryTestForm::CheckRadioBoxCapacitorClick()
{
    const bool on = CheckRadioBoxCapacitor->isChecked();
    iAnalogCapVoltageStart->setEnabled(on);
    iAnalogCapVoltageStop->setEnabled(on);
    // The measured fields stay disabled; their text greys with the mode.
    const QString ink = on ? QStringLiteral("black") : QStringLiteral("rgb(128,128,128)");
    for (QDoubleSpinBox* field : {iAnalogCapTime, iAnalogCapacity})
        field->setStyleSheet(QStringLiteral("QDoubleSpinBox{background:#d8f5d0;color:%1;}").arg(ink));
}

void TBatteryTestForm::EditTestDBNameExit()
{
    const QString name = EditTestDBName->text().trimmed();
    EditTestDBName->setText(name.isEmpty() ? QStringLiteral("Sample1") : name);
}

int TBatteryTestForm::SelectedStep() const
{
    const QModelIndex current = AdvStringGridTest->currentIndex();
    // With no current cell, the commands act on step 1.
    return current.isValid() ? current.row() + 1 : 1;
}

void TBatteryTestForm::PopupMenuBatteryTestAddClick()
{
    steps_->AddRow();
}

void TBatteryTestForm::PopupMenuBatteryTestInsertClick()
{
    const int step = SelectedStep();
    steps_->InsertRow(step);
    // The current cell moves to the selected row, which after an insert is the new empty step. If
    // the table was full, nothing was inserted and it stays on the selected step.
    AdvStringGridTest->setCurrentIndex(steps_->index(step - 1, 0));
}

void TBatteryTestForm::PopupMenuBatteryTestDeleteClick()
{
    // If the table has a single step, that step is cleared instead of removed.
    steps_->DeleteRow(SelectedStep());
}

void TBatteryTestForm::PopupMenuBatteryTestDeleteAllClick()
{
    steps_->DeleteAllRows();
}

// ---- Run ----------------------------------------------------------------------------------

void TBatteryTestForm::SetRunControls(bool running)
{
    // While running, the four settings groups are disabled as a whole, so neither the parameters
    // nor the step table can change mid-run.
    for (QWidget* group : {static_cast<QWidget*>(PanelBatteryTestSetMain), static_cast<QWidget*>(PanelBatteryTestSaveMain),
                           static_cast<QWidget*>(PanelBatteryTestListMain), static_cast<QWidget*>(PanelCapacitorMain)})
        group->setEnabled(!running);
    ButtonStart->setEnabled(!running);
    ButtonReport->setEnabled(!running);
    ButtonStop->setEnabled(running);
}

void TBatteryTestForm::ShowRowsNotWritten(int count)
{
    // The count always updates the text, but the label is visible only above zero.
    LabelRowsNotWritten->setText(tr("Rows not written: %1").arg(count));
    LabelRowsNotWritten->setVisible(count > 0);
}

double TBatteryTestForm::CapVoltageStart() const
{
    // The engine reads the capacitor limits live, so a value still being typed is taken as well.
    return FieldValue(iAnalogCapVoltageStart);
}

double TBatteryTestForm::CapVoltageStop() const
{
    return FieldValue(iAnalogCapVoltageStop);
}

void TBatteryTestForm::SelectStepRow(int step)
{
    // The engine's 1-based step number is turned into the table's 0-based row.
    AdvStringGridTest->selectRow(step - 1);
}

void TBatteryTestForm::ResendConsoleSetValue()
{
    host_.ResendConsoleSetValue();
}

void TBatteryTestForm::ButtonReportClick()
{
    // Opens the result query for battery results stored under the program folder, modal to this
    // window.
    ResultQueryForm::ShowModal(ResultKind::Battery, host_.ProgramFolder(), this);
}

// ---- Closing ------------------------------------------------------------------------------

void TBatteryTestForm::CloseForShutdown()
{
    // The flag is set before close() so that FormCloseQuery passes it to CloseRun, which then
    // switches the input off instead of restoring the console's state.
    shutdown_ = true;
    close();
}

void TBatteryTestForm::closeEvent(QCloseEvent* event)
{
    // closing_ is set at the start of FormCloseQuery, so a close followed by destruction ends the
    // run and writes the settings only once.
    if (!closing_)
        FormCloseQuery();
    // The close is always accepted; a running test does not block it, since CloseRun ends it
    // first.
    event->accept();
    QDialog::closeEvent(event);
}

void TBatteryTestForm::FormCloseQuery()
{
    closing_ = true;
    // A field or cell still being edited counts.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    // The run ends (or the load gets the console's state back); then the settings are stored.
    engine_->CloseRun(shutdown_);
    WriteBatteryTestPara();
}

// ---- Language -----------------------------------------------------------------------------

void TBatteryTestForm::ChangeLanguage(quint8)
{
    // The language number is not used; Retranslate reads UILanguage and the installed translation.
    Retranslate();
}

void TBatteryTestForm::changeEvent(QEvent* event)
{
    // A LanguageChange event, sent when a translator is installed, retranslates the window as
    // well.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QDialog::changeEvent(event);
}

void TBatteryTestForm::Retranslate()
{
    setWindowTitle(tr("Battery Discharge"));
    LabelSetMain->setText(tr("Setting"));
    CheckRadioBoxSafeVoltage->setText(tr("Safe Voltage"));
    CheckRadioBoxRunTime->setText(tr("Time"));
    CheckRadioBoxRunCapacity->setText(tr("Capacity"));
    LabelSaveMain->setText(tr("Timing Save"));
    CheckRadioBoxSaveTime->setText(tr("Enable"));
    CheckRadioBoxSaveStartVoltage->setText(tr("Save Starting Voltage"));
    LabelBatteryTestSaveTime->setText(tr("Save Interval"));
    LabelBatteryTestDBName->setText(tr("Save Filename"));
    LabelListMain->setText(tr("Discharge List"));
    CheckRadioBoxTestRepeat->setText(tr("Repeat List"));
    LabelCapacitorMain->setText(tr("Capacitor"));
    CheckRadioBoxCapacitor->setText(tr("Enable"));
    LabelCap[0]->setText(tr("StartVolt(V)"));
    LabelCap[1]->setText(tr("EndVolt(V)"));
    LabelCap[2]->setText(tr("RunTime(S)"));
    LabelCap[3]->setText(tr("Capacitance"));
    LabelCap[4]->setText(QStringLiteral("(F)"));
    // The Chinese caption carries the unit already.
    LabelCap[4]->setVisible(UILanguage != 0);
    // The letter after & in each text is the menu item's keyboard accelerator.
    PopupMenuBatteryTestAdd->setText(tr("Add A Row(&X)"));
    PopupMenuBatteryTestInsert->setText(tr("Insert A Row(&Y)"));
    PopupMenuBatteryTestDelete->setText(tr("Delete A Row(&Z)"));
    PopupMenuBatteryTestDeleteAll->setText(tr("Delete All Rows(&A)"));
    ButtonStart->setText(tr("Start"));
    ButtonStop->setText(tr("Stop"));
    ButtonReport->setText(tr("Report"));
    ButtonCancel->setText(tr("Cancel"));
    const QString titles[5] = {tr("Voltage"), tr("Current"), tr("Capacity(AH)"), tr("Starting Voltage"),
                               tr("Running Time")};
    for (int i = 0; i < 5; ++i)
        LabelMonitorTitle[i]->setText(titles[i]);
    for (QLabel* value : {LabelMonitorVoltage, LabelMonitorCurrent, LabelMonitorCapacity, LabelMonitorStartVoltage,
                          LabelMonitorRunTime})
        value->setAccessibleName(value->objectName());
    // Fields named by the caption in front of them.
    iAnalogSetSafeVoltage->setAccessibleName(tr("Safe Voltage"));
    iAnalogSetRunCapacity->setAccessibleName(tr("Capacity"));
    iIntegerSetRunTimeH->setAccessibleName(tr("Time") + QStringLiteral(" H"));
    iIntegerSetRunTimeM->setAccessibleName(tr("Time") + QStringLiteral(" M"));
    iIntegerSetRunTimeS->setAccessibleName(tr("Time") + QStringLiteral(" S"));
    iAnalogSaveTime->setAccessibleName(tr("Save Interval"));
    EditTestDBName->setAccessibleName(tr("Save Filename"));
    iAnalogCapVoltageStart->setAccessibleName(tr("StartVolt(V)"));
    iAnalogCapVoltageStop->setAccessibleName(tr("EndVolt(V)"));
    iAnalogCapTime->setAccessibleName(tr("RunTime(S)"));
    iAnalogCapacity->setAccessibleName(tr("Capacitance"));
    AdvStringGridTest->setAccessibleName(tr("Discharge List"));
    // This refreshes the rows-not-written label in the new language with the engine's current
    // count.
    ShowRowsNotWritten(engine_->RowsNotWritten());
    // The step table's column titles and the plot's own texts follow the language separately.
    steps_->Retranslate();
    iPlotBattery->retranslate();
}
