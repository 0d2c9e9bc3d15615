/*
 * Builds the batch editor that sits above the test grid. It holds a step count, a from/to step
 * range, checkable fields for mode, set value, measured item, max and min ranges and delay, and
 * Set and Clear buttons that apply the checked fields to that range of rows through the model. The
 * step-count combo and the model follow each other: choosing a count calls SetStepCount, and the
 * model's stepCountChanged sets the combo back under a signal blocker and refills the range lists.
 * Every field change re-emits changed, which the page uses to copy the controls into the parameter
 * record. LoadFromPara/LoadHeader fill the controls from a record and StoreIntoPara writes them
 * back. The fields switch between a wide and a narrow arrangement when the width crosses
 * NarrowWidth.
 */
#include "autotest/TestEditorPanel.h"

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "autotest/TestGridView.h"
#include "autotest/TestTableModel.h"
#include "ui/LayoutRearrange.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <memory>

namespace {

// Sets the object name and returns the widget, so each constructor line can create, name and store
// it at once.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The wide 0 … 1e9 range is only a start: the mode and item handlers later lower the maximum to
// the knob limit of the chosen mode or item.
QDoubleSpinBox* NumberField(const char* name, QWidget* parent)
{
    auto* field = Named(new QDoubleSpinBox(parent), name);
    field->setDecimals(3);
    field->setRange(0, 1e9);
    field->setAlignment(Qt::AlignRight);
    field->setAccessibleName(field->objectName());
    field->setMinimumWidth(96);
    return field;
}

// Unit text and upper bound of a mode or measured item, by list index 0 … 3.
QString UnitOfIndex(int index)
{
    // Index 3, and any index outside 0 … 2, falls through to watts.
    switch (index) {
    case 0: return QStringLiteral(" V");
    case 1: return QStringLiteral(" A");
    case 2: return QStringLiteral(" ") + ResistanceUnit;
    default: return QStringLiteral(" W");
    }
}

double MaximumOfIndex(int index)
{
    return SystemPara.knob(index + 1).MAX;   // list order CV, CC, CR, CW = modes 1 … 4
}

} // namespace

TestEditorPanel::TestEditorPanel(TestTableModel& model, QWidget* parent)
    : QWidget(parent)
    , model_(model)
{
    setObjectName(QStringLiteral("TestEditorPanel"));
    LabelTestStepTotal = Named(new QLabel(this), "LabelTestStepTotal");
    bsComboBoxTestStepTotal = Named(new QComboBox(this), "bsComboBoxTestStepTotal");
    // Item n is at index n - 1, so a combo index is always the step count minus one.
    for (int n = 1; n <= TestTableModel::MaxSteps; ++n)
        bsComboBoxTestStepTotal->addItem(QString::number(n));
    LabelTestEditStepFrom = Named(new QLabel(this), "LabelTestEditStepFrom");
    bsComboBoxTestStepFrom = Named(new QComboBox(this), "bsComboBoxTestStepFrom");
    LabelTestEditStepTo = Named(new QLabel(this), "LabelTestEditStepTo");
    bsComboBoxTestStepTo = Named(new QComboBox(this), "bsComboBoxTestStepTo");
    // Each label is tied to its combo as its buddy.
    LabelTestStepTotal->setBuddy(bsComboBoxTestStepTotal);
    LabelTestEditStepFrom->setBuddy(bsComboBoxTestStepFrom);
    LabelTestEditStepTo->setBuddy(bsComboBoxTestStepTo);

    CheckRadioBoxTestMode = Named(new QCheckBox(this), "CheckRadioBoxTestMode");
    bsComboBoxTestStepMode = Named(new QComboBox(this), "bsComboBoxTestStepMode");
    bsComboBoxTestStepMode->addItems(TestModeItems());
    CheckRadioBoxTestType = Named(new QCheckBox(this), "CheckRadioBoxTestType");
    bsComboBoxTestStepType = Named(new QComboBox(this), "bsComboBoxTestStepType");
    bsComboBoxTestStepType->addItems(TestItemItems());

    CheckRadioBoxTestSet = Named(new QCheckBox(this), "CheckRadioBoxTestSet");
    iAnalogTestSetFrom = NumberField("iAnalogTestSetFrom", this);
    LabelTestSetTo = Named(new QLabel(this), "LabelTestSetTo");
    iAnalogTestSetTo = NumberField("iAnalogTestSetTo", this);
    CheckRadioBoxTestMAX = Named(new QCheckBox(this), "CheckRadioBoxTestMAX");
    iAnalogTestMAXFrom = NumberField("iAnalogTestMAXFrom", this);
    LabelTestMAXTo = Named(new QLabel(this), "LabelTestMAXTo");
    iAnalogTestMAXTo = NumberField("iAnalogTestMAXTo", this);
    CheckRadioBoxTestMIN = Named(new QCheckBox(this), "CheckRadioBoxTestMIN");
    iAnalogTestMINFrom = NumberField("iAnalogTestMINFrom", this);
    LabelTestMINTo = Named(new QLabel(this), "LabelTestMINTo");
    iAnalogTestMINTo = NumberField("iAnalogTestMINTo", this);
    CheckRadioBoxTestDelay = Named(new QCheckBox(this), "CheckRadioBoxTestDelay");
    iAnalogTestDelay = NumberField("iAnalogTestDelay", this);
    // The delay overrides the shared range: 0.1 s up to 86400 s.
    iAnalogTestDelay->setRange(0.1, 86400);
    iAnalogTestDelay->setSuffix(QStringLiteral(" S"));
    ButtonTestBatchSet = Named(new QPushButton(this), "ButtonTestBatchSet");
    ButtonTestBatchClear = Named(new QPushButton(this), "ButtonTestBatchClear");
    for (QLabel* to : {LabelTestSetTo, LabelTestMAXTo, LabelTestMINTo})
        to->setAlignment(Qt::AlignCenter);
    // Disabled set-value fields (SHORT, OFF) are painted silver (by the palette: a style
    // sheet here would keep the fields from taking the smaller font of a small window).
    for (QDoubleSpinBox* field : {iAnalogTestSetFrom, iAnalogTestSetTo}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
        field->setPalette(palette);
    }

    // The grid shows the same model that the batch Set and Clear buttons change.
    AdvStringGridTest = new TestGridView(this);
    AdvStringGridTest->setTestModel(&model_);
    AdvStringGridTest->setMinimumHeight(200);

    // These layouts get no parent here; PlaceFields puts them into place. rangeRow_ has a parent
    // only in the narrow arrangement, which is why the destructor may delete it.
    controls_ = new QGridLayout;
    controls_->setContentsMargins(0, 0, 0, 0);
    controls_->setHorizontalSpacing(6);
    controls_->setVerticalSpacing(4);
    rangeRow_ = new QHBoxLayout;
    rangeRow_->setContentsMargins(0, 0, 0, 0);
    rangeRow_->setSpacing(6);
    // The captions of the check boxes keep their width; the number fields give way.
    for (QCheckBox* box : {CheckRadioBoxTestMode, CheckRadioBoxTestType, CheckRadioBoxTestSet, CheckRadioBoxTestMAX,
                           CheckRadioBoxTestMIN, CheckRadioBoxTestDelay})
        box->setSizePolicy(QSizePolicy::Minimum, box->sizePolicy().verticalPolicy());
    batchButtons_ = new QHBoxLayout;
    batchButtons_->addWidget(ButtonTestBatchSet);
    batchButtons_->addWidget(ButtonTestBatchClear);
    // Starts in the wide arrangement; resizeEvent switches once the width is known.
    PlaceFields(false);

    auto* layout = new QVBoxLayout(this);   // fields above the table: the panel is a narrow column
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(controls_);
    layout->addWidget(AdvStringGridTest, 1);

    connect(bsComboBoxTestStepTotal, &QComboBox::currentIndexChanged, this, &TestEditorPanel::bsComboBoxTestStepTotalChange);
    // The blocker keeps the combo's own change handler from calling SetStepCount again. Refilling
    // the range lists resets them to the full table, and changed lets the page sync the new count.
    connect(&model_, &TestTableModel::stepCountChanged, this, [this](int steps) {
        const QSignalBlocker block(bsComboBoxTestStepTotal);
        bsComboBoxTestStepTotal->setCurrentIndex(steps - 1);
        RefillRangeLists(steps);
        emit changed();
    });
    connect(bsComboBoxTestStepMode, &QComboBox::currentIndexChanged, this, &TestEditorPanel::bsComboBoxTestStepModeChange);
    connect(bsComboBoxTestStepType, &QComboBox::currentIndexChanged, this, &TestEditorPanel::bsComboBoxTestStepTypeChange);
    connect(ButtonTestBatchSet, &QPushButton::clicked, this, &TestEditorPanel::ButtonTestBatchSetClick);
    connect(ButtonTestBatchClear, &QPushButton::clicked, this, &TestEditorPanel::ButtonTestBatchClearClick);
    // Every combo, check box and number field re-emits changed, so any edit reaches the page's
    // sync.
    for (QComboBox* box : {bsComboBoxTestStepFrom, bsComboBoxTestStepTo, bsComboBoxTestStepMode, bsComboBoxTestStepType})
        connect(box, &QComboBox::currentIndexChanged, this, &TestEditorPanel::changed);
    for (QCheckBox* box : {CheckRadioBoxTestMode, CheckRadioBoxTestSet, CheckRadioBoxTestType, CheckRadioBoxTestMAX,
                           CheckRadioBoxTestMIN, CheckRadioBoxTestDelay})
        connect(box, &QCheckBox::toggled, this, &TestEditorPanel::changed);
    for (QDoubleSpinBox* field : {iAnalogTestSetFrom, iAnalogTestSetTo, iAnalogTestMAXFrom, iAnalogTestMAXTo,
                                  iAnalogTestMINFrom, iAnalogTestMINTo, iAnalogTestDelay})
        connect(field, &QDoubleSpinBox::valueChanged, this, &TestEditorPanel::changed);

    // The range lists must hold the current count before LoadHeader sets their indices, because it
    // clamps them to the list length.
    RefillRangeLists(model_.StepCount());
    {
        // The section's defaults until it is read.
        const QSignalBlocker block(this);
        // Blocking the panel's own signals keeps changed quiet while the default record is loaded;
        // the child widgets still update one another.
        LoadHeader(*std::make_unique<TestParaStru>());
    }
    Retranslate();
}

TestEditorPanel::~TestEditorPanel()
{
    // The range row belongs to the grid only in the narrow arrangement.
    if (!rangeRow_->parent())
        delete rangeRow_;
}

void TestEditorPanel::PlaceFields(bool narrow)
{
    narrow_ = narrow;
    QGridLayout* grid = controls_;
    EmptyLayouts({grid, rangeRow_});
    // Stretches are reset because the last row with stretch differs: it is 7 when wide (value rows
    // 3–5, delay 6) and 8 when narrow (value rows 4–6, delay 7).
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setRowStretch(row, 0);
    grid->addWidget(LabelTestStepTotal, 0, 0);
    grid->addWidget(bsComboBoxTestStepTotal, 0, 1);
    // In a narrow panel the range row keeps its texts out of the value columns, and mode
    // and measured item get a row each, so the columns of the value rows stay narrow.
    if (narrow) {
        rangeRow_->addWidget(LabelTestEditStepFrom);
        rangeRow_->addWidget(bsComboBoxTestStepFrom, 1);
        rangeRow_->addWidget(LabelTestEditStepTo);
        rangeRow_->addWidget(bsComboBoxTestStepTo, 1);
        // In the narrow arrangement the range row spans all four grid columns as one box layout.
        grid->addLayout(rangeRow_, 1, 0, 1, 4);
    } else {
        grid->addWidget(LabelTestEditStepFrom, 1, 0);
        grid->addWidget(bsComboBoxTestStepFrom, 1, 1);
        grid->addWidget(LabelTestEditStepTo, 1, 2);
        grid->addWidget(bsComboBoxTestStepTo, 1, 3);
    }
    grid->addWidget(CheckRadioBoxTestMode, 2, 0);
    if (narrow) {
        grid->addWidget(bsComboBoxTestStepMode, 2, 1, 1, 3);
        grid->addWidget(CheckRadioBoxTestType, 3, 0);
        grid->addWidget(bsComboBoxTestStepType, 3, 1, 1, 3);
    } else {
        grid->addWidget(bsComboBoxTestStepMode, 2, 1);
        grid->addWidget(CheckRadioBoxTestType, 2, 2);
        grid->addWidget(bsComboBoxTestStepType, 2, 3);
    }
    // Value rows start one row lower when narrow, because mode and measured item then take rows 2
    // and 3.
    int row = narrow ? 4 : 3;
    for (auto [check, from, to, last] : {std::tuple{CheckRadioBoxTestSet, iAnalogTestSetFrom, LabelTestSetTo, iAnalogTestSetTo},
                                         std::tuple{CheckRadioBoxTestMAX, iAnalogTestMAXFrom, LabelTestMAXTo, iAnalogTestMAXTo},
                                         std::tuple{CheckRadioBoxTestMIN, iAnalogTestMINFrom, LabelTestMINTo, iAnalogTestMINTo}}) {
        grid->addWidget(check, row, 0);
        grid->addWidget(from, row, 1);
        grid->addWidget(to, row, 2);
        grid->addWidget(last, row, 3);
        ++row;
    }
    grid->addWidget(CheckRadioBoxTestDelay, row, 0);
    grid->addWidget(iAnalogTestDelay, row, 1);
    // In a narrow panel Set and Clear share the width of the value column beside the
    // delay, whatever the style's smallest button.
    SetButtonsShrinkable({ButtonTestBatchSet, ButtonTestBatchClear}, narrow);
    // Set and Clear share columns 2–3 of the delay row.
    grid->addLayout(batchButtons_, row, 2, 1, 2);
    // The empty row below the delay takes all spare height, so the fields stay packed at the top.
    grid->setRowStretch(row + 1, 1);
}

void TestEditorPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const bool narrow = width() < NarrowWidth;
    // The fields are moved only when the width crosses NarrowWidth, not on every resize.
    if (narrow != narrow_)
        PlaceFields(narrow);
}

void TestEditorPanel::RefillRangeLists(int steps)
{
    // The blockers stop clearing and refilling from firing once per item.
    for (QComboBox* box : {bsComboBoxTestStepFrom, bsComboBoxTestStepTo}) {
        const QSignalBlocker block(box);
        box->clear();
        for (int n = 1; n <= steps; ++n)
            box->addItem(QString::number(n));
    }
    // The range always resets to the whole table: with 5 steps, From shows "1" and To shows "5".
    // These two calls are not blocked, so changed fires.
    bsComboBoxTestStepFrom->setCurrentIndex(0);
    bsComboBoxTestStepTo->setCurrentIndex(steps - 1);
}

void TestEditorPanel::bsComboBoxTestStepTotalChange()
{
    // Index 0 means one step.
    model_.SetStepCount(bsComboBoxTestStepTotal->currentIndex() + 1);
}

void TestEditorPanel::bsComboBoxTestStepModeChange()
{
    const int index = bsComboBoxTestStepMode->currentIndex();
    // Only mode indices 0 … 3 take a set value. Other modes, and -1 on an empty combo, clear the
    // unit and disable both set fields, which keep their last maximum.
    const bool hasValue = index >= 0 && index <= 3;
    for (QDoubleSpinBox* field : {iAnalogTestSetFrom, iAnalogTestSetTo}) {
        if (hasValue) {
            field->setSuffix(UnitOfIndex(index));
            field->setMaximum(MaximumOfIndex(index));
        } else {
            field->setSuffix(QString());
        }
        field->setEnabled(hasValue);
    }
}

void TestEditorPanel::bsComboBoxTestStepTypeChange()
{
    // The measured item always has a unit. An empty combo's -1 is clamped to 0, so volts are
    // shown.
    const int index = std::clamp(bsComboBoxTestStepType->currentIndex(), 0, 3);
    for (QDoubleSpinBox* field : {iAnalogTestMAXFrom, iAnalogTestMAXTo, iAnalogTestMINFrom, iAnalogTestMINTo}) {
        field->setSuffix(UnitOfIndex(index));
        field->setMaximum(MaximumOfIndex(index));
    }
}

TestBatchFill TestEditorPanel::BatchValues() const
{
    TestBatchFill fill;
    // Step numbers come from the combo texts, so "3" gives 3. An empty combo gives 0, because
    // toInt returns 0 for empty text.
    fill.fromStep = bsComboBoxTestStepFrom->currentText().toInt();
    fill.toStep = bsComboBoxTestStepTo->currentText().toInt();
    fill.setMode = CheckRadioBoxTestMode->isChecked();
    // Mode and measured item go to the model as the shown texts, not as indices.
    fill.modeText = bsComboBoxTestStepMode->currentText();
    fill.setValue = CheckRadioBoxTestSet->isChecked();
    fill.setFrom = iAnalogTestSetFrom->value();
    fill.setTo = iAnalogTestSetTo->value();
    fill.setItem = CheckRadioBoxTestType->isChecked();
    fill.itemText = bsComboBoxTestStepType->currentText();
    fill.setMax = CheckRadioBoxTestMAX->isChecked();
    fill.maxFrom = iAnalogTestMAXFrom->value();
    fill.maxTo = iAnalogTestMAXTo->value();
    fill.setMin = CheckRadioBoxTestMIN->isChecked();
    fill.minFrom = iAnalogTestMINFrom->value();
    fill.minTo = iAnalogTestMINTo->value();
    fill.setDelay = CheckRadioBoxTestDelay->isChecked();
    fill.delay = iAnalogTestDelay->value();
    return fill;
}

void TestEditorPanel::ButtonTestBatchSetClick()
{
    const TestBatchFill fill = BatchValues();
    // The grid selects and scrolls to the first step of the range before its rows change.
    AdvStringGridTest->SelectStep(fill.fromStep, fill.fromStep);
    model_.BatchFill(fill);
}

void TestEditorPanel::ButtonTestBatchClearClick()
{
    const TestBatchFill range = BatchValues();
    AdvStringGridTest->SelectStep(range.fromStep, range.fromStep);
    // Clearing uses only the step range of the gathered values; the check boxes play no part.
    model_.BatchClear(range.fromStep, range.toStep);
}

void TestEditorPanel::LoadFromPara(const TestParaStru& source)
{
    // The record may be the one the controls write into while they change: work on a copy.
    const auto para = std::make_unique<TestParaStru>(source);
    {
        const QSignalBlocker block(this);
        // The index is clamped to 0 … MaxSteps - 1, so the combo can always show it.
        bsComboBoxTestStepTotal->setCurrentIndex(std::clamp(para->TestStepTotalIndex, 0, TestTableModel::MaxSteps - 1));
        // Setting the count makes the model's stepCountChanged refill the range lists, so
        // LoadHeader then clamps From and To against the new count.
        model_.SetStepCount(para->TestStepTotalIndex + 1);
        LoadHeader(*para);
        model_.LoadStoredColumns(*para);
    }
    // One changed after the block, so the page syncs once for the whole load.
    emit changed();
}

void TestEditorPanel::LoadHeader(const TestParaStru& para)
{
    // Indices out of reach are clamped: a stored To index of 40 in a 10-step table gives index 9,
    // step 10.
    bsComboBoxTestStepFrom->setCurrentIndex(std::clamp(para.EditStepFromIndex, 0, bsComboBoxTestStepFrom->count() - 1));
    bsComboBoxTestStepTo->setCurrentIndex(std::clamp(para.EditStepToIndex, 0, bsComboBoxTestStepTo->count() - 1));
    CheckRadioBoxTestMode->setChecked(para.CheckTestMode);
    bsComboBoxTestStepMode->setCurrentIndex(std::clamp(para.TestModeIndex, 0, 5));
    // Calling the handler directly matters: setCurrentIndex sends no signal when the index is
    // already the same. It also sets the maximum before the values, because setValue clamps to the
    // current range.
    bsComboBoxTestStepModeChange();
    CheckRadioBoxTestSet->setChecked(para.CheckSet);
    iAnalogTestSetFrom->setValue(para.SetFrom);
    iAnalogTestSetTo->setValue(para.SetTo);
    CheckRadioBoxTestMAX->setChecked(para.CheckMAX);
    CheckRadioBoxTestType->setChecked(para.CheckTestType);
    bsComboBoxTestStepType->setCurrentIndex(std::clamp(para.TestTypeIndex, 0, 3));
    // As with the mode, the item's maximum must be in place before MAX and MIN are set, or they
    // would be clamped to the previous item's limit.
    bsComboBoxTestStepTypeChange();
    iAnalogTestMAXFrom->setValue(para.MAXFrom);
    iAnalogTestMAXTo->setValue(para.MAXTo);
    CheckRadioBoxTestMIN->setChecked(para.CheckMIN);
    iAnalogTestMINFrom->setValue(para.MINFrom);
    iAnalogTestMINTo->setValue(para.MINTo);
    CheckRadioBoxTestDelay->setChecked(para.CheckDelay);
    iAnalogTestDelay->setValue(para.DelayTime);
}

void TestEditorPanel::StoreIntoPara(TestParaStru& para) const
{
    // The step count comes from the model, not from the combo.
    para.TestStepTotalIndex = model_.StepCount() - 1;
    // max(0, …) keeps the -1 of an empty combo out of the record.
    para.EditStepFromIndex = std::max(0, bsComboBoxTestStepFrom->currentIndex());
    para.EditStepToIndex = std::max(0, bsComboBoxTestStepTo->currentIndex());
    para.CheckTestMode = CheckRadioBoxTestMode->isChecked();
    para.TestModeIndex = std::max(0, bsComboBoxTestStepMode->currentIndex());
    para.CheckSet = CheckRadioBoxTestSet->isChecked();
    para.SetFrom = iAnalogTestSetFrom->value();
    para.SetTo = iAnalogTestSetTo->value();
    para.CheckMAX = CheckRadioBoxTestMAX->isChecked();
    para.MAXFrom = iAnalogTestMAXFrom->value();
    para.MAXTo = iAnalogTestMAXTo->value();
    para.CheckMIN = CheckRadioBoxTestMIN->isChecked();
    para.MINFrom = iAnalogTestMINFrom->value();
    para.MINTo = iAnalogTestMINTo->value();
    para.CheckTestType = CheckRadioBoxTestType->isChecked();
    para.TestTypeIndex = std::max(0, bsComboBoxTestStepType->currentIndex());
    para.CheckDelay = CheckRadioBoxTestDelay->isChecked();
    para.DelayTime = iAnalogTestDelay->value();
}

void TestEditorPanel::Retranslate()
{
    LabelTestStepTotal->setText(tr("Test Steps"));
    LabelTestEditStepFrom->setText(tr("Begin Step"));
    LabelTestEditStepTo->setText(tr("End Step"));
    CheckRadioBoxTestMode->setText(tr("Test Mode"));
    CheckRadioBoxTestSet->setText(tr("Set Value"));
    CheckRadioBoxTestType->setText(tr("Meas.Item"));
    CheckRadioBoxTestMAX->setText(tr("Max Value"));
    CheckRadioBoxTestMIN->setText(tr("Min Value"));
    CheckRadioBoxTestDelay->setText(tr("Delay"));
    for (QLabel* to : {LabelTestSetTo, LabelTestMAXTo, LabelTestMINTo})
        to->setText(tr(" ~"));
    ButtonTestBatchSet->setText(tr("Set"));
    ButtonTestBatchClear->setText(tr("Clear"));
    // The mode and item combos are named for assistive tools by their check box captions, so they
    // follow the language.
    bsComboBoxTestStepMode->setAccessibleName(CheckRadioBoxTestMode->text());
    bsComboBoxTestStepType->setAccessibleName(CheckRadioBoxTestType->text());
    // The resistance unit follows the language.
    bsComboBoxTestStepModeChange();
    bsComboBoxTestStepTypeChange();
}

void TestEditorPanel::changeEvent(QEvent* event)
{
    // A language change retranslates this panel and the grid with the current UILanguage before
    // the base class handles the event.
    if (event->type() == QEvent::LanguageChange) {
        Retranslate();
        AdvStringGridTest->Retranslate(UILanguage);
    }
    QWidget::changeEvent(event);
}
