/*
 * Builds the Program page's widgets in the four panels it is given and passes the operator's input
 * to ProgramEditor and ProgramRunEngine. The setting panel holds the step grid and the batch
 * fields, the run panel holds the work-mode options with Run and Stop, and the preview panel holds
 * the plot. The editor's signals flow back the other way: modelChanged binds the grid,
 * fieldsChanged refreshes every field, and currentRowChanged moves the grid's current cell. While
 * RefreshFields writes editor values into the widgets, the refreshing_ flag keeps their change
 * handlers from sending those values back. Resize events switch the editor form and the preview
 * title between wide and narrow arrangements.
 */
#include "program/ProgramPage.h"

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Messages.h"
#include "program/ProgramEditor.h"
#include "program/ProgramPreview.h"
#include "program/ProgramPreviewPlot.h"
#include "program/ProgramRunEngine.h"
#include "program/ProgramTableModel.h"
#include "ui/LayoutRearrange.h"
#include "ui/TabSkippingTableView.h"
#include "ui/TableColumnsFit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Cells are edited in place with at most 9 characters.
class ProgramCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // A QLineEdit editor is capped at MaxCellLength characters and centred, like the cell it
    // covers. Any other editor type is returned as the base delegate made it.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setMaxLength(ProgramTableModel::MaxCellLength);
            line->setAlignment(Qt::AlignCenter);
        }
        return editor;
    }
};

// Sets the object name and returns the same pointer, so that creating, naming and storing a widget
// fit in one expression.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// With keyboard tracking off, valueChanged fires only when a value is committed (Enter, focus
// loss, arrows), not on each keystroke, so the editor never sees a half-typed number. This is also
// why the batch buttons call interpretText first.
QDoubleSpinBox* ValueField(QWidget* parent, const char* name)
{
    auto* field = Named(new QDoubleSpinBox(parent), name);
    field->setDecimals(3);
    field->setAccessibleName(QString::fromLatin1(name));
    field->setKeyboardTracking(false);
    field->setMinimumWidth(84);
    field->setAlignment(Qt::AlignRight);
    return field;
}

// The order of the suffixes is the menu order. Each suffix is appended to
// "PopupMenuAdvStringGridProgram" to form the action's object name, which GridAction looks up.
const char* const GridMenuSuffixes[] = {"Add", "Insert", "Delete", "DeleteAll"};

} // namespace

// In the wide arrangement rangeRow_ is never added to the form, so it has no parent and nothing
// else deletes it. In the narrow arrangement the form owns it.
ProgramPage::~ProgramPage()
{
    // The range row belongs to the grid only in the narrow arrangement.
    if (rangeRow_ && !rangeRow_->parent())
        delete rangeRow_;
}

// Every widget is built before any connection or BindModel call can reach it.
ProgramPage::ProgramPage(ProgramEditor& editor, ProgramRunEngine& engine, QFrame* setPanel, QFrame* runPanel,
                         QFrame* runOptionPanel, QFrame* previewPanel, QObject* parent)
    : QObject(parent)
    , PanelProgramPreview(previewPanel)
    , editor_(editor)
    , engine_(engine)
{
    BuildEditor(setPanel);
    BuildRunPanel(runPanel, runOptionPanel);
    BuildPreview(previewPanel);
    engine_.SetRunPanel(runPanel);

    connect(&editor_, &ProgramEditor::modelChanged, this, &ProgramPage::BindModel);
    connect(&editor_, &ProgramEditor::fieldsChanged, this, &ProgramPage::RefreshFields);
    connect(&editor_, &ProgramEditor::currentRowChanged, this, &ProgramPage::ShowCurrentRow);
    connect(&editor_, &ProgramEditor::previewRedrawRequested, this, &ProgramPage::ButtonProgramGraphRefreshClick);
    connect(&editor_, &ProgramEditor::previewTitleChanged, this,
            [this](const QString& title) { iPlotProgramPreview->SetPlotTitle(title); });
    connect(&engine_, &ProgramRunEngine::runningChanged, this, &ProgramPage::ShowRunning);
    // The editor already holds a table before the page exists, so the grid is bound to it here
    // instead of waiting for modelChanged.
    BindModel(&editor_.Model());
    RefreshFields();
    // The widgets are created without texts; ChangeLanguage gives them all their captions, then
    // refits the columns and refreshes the fields.
    ChangeLanguage(UILanguage);
}

void ProgramPage::BuildEditor(QFrame* panel)
{
    auto* row = new QVBoxLayout(panel);   // table above the batch fields: the panel is a narrow column
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);

    auto* grid = new TabSkippingTableView(panel);
    // Tab goes from a delay to the next step's set value: the step numbers take no typing.
    grid->setTabSkippedColumns({ProgramTableModel::ColumnStep});
    AdvStringGridProgram = Named(grid, "AdvStringGridProgram");
    AdvStringGridProgram->setAccessibleName(QStringLiteral("AdvStringGridProgram"));
    AdvStringGridProgram->setItemDelegate(new ProgramCellDelegate(AdvStringGridProgram));
    AdvStringGridProgram->setAlternatingRowColors(true);
    AdvStringGridProgram->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGridProgram->setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed lets typing on a selected cell start an edit straight away, as in a
    // spreadsheet.
    AdvStringGridProgram->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    // The step numbers sit in ColumnStep, so a row header would only repeat them.
    AdvStringGridProgram->verticalHeader()->hide();
    AdvStringGridProgram->verticalHeader()->setDefaultSectionSize(24);
    AdvStringGridProgram->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    AdvStringGridProgram->horizontalHeader()->setStretchLastSection(true);
    AdvStringGridProgram->setMinimumWidth(290);
    // Resizes of the viewport are filtered so that the columns are fitted again to its new width.
    gridViewport_ = AdvStringGridProgram->viewport();
    gridViewport_->installEventFilter(this);
    // A custom menu lets the handler below move the current cell to the clicked row before the
    // menu opens.
    AdvStringGridProgram->setContextMenuPolicy(Qt::CustomContextMenu);
    PopupMenuAdvStringGridProgram = Named(new QMenu(AdvStringGridProgram), "PopupMenuAdvStringGridProgram");
    // Actions are created without text; ChangeLanguage finds them by object name to set it. A
    // separator sets Delete All apart from the single-row commands.
    for (const char* suffix : GridMenuSuffixes) {
        if (QLatin1String(suffix) == QLatin1String("DeleteAll"))
            PopupMenuAdvStringGridProgram->addSeparator();
        QAction* action = PopupMenuAdvStringGridProgram->addAction(QString());
        action->setObjectName(QStringLiteral("PopupMenuAdvStringGridProgram") + QLatin1String(suffix));
    }
    connect(GridAction("Add"), &QAction::triggered, &editor_, &ProgramEditor::PopupMenuAdvStringGridProgramAddClick);
    connect(GridAction("Insert"), &QAction::triggered, &editor_, &ProgramEditor::PopupMenuAdvStringGridProgramInsertClick);
    connect(GridAction("Delete"), &QAction::triggered, &editor_, &ProgramEditor::PopupMenuAdvStringGridProgramDeleteClick);
    connect(GridAction("DeleteAll"), &QAction::triggered, &editor_,
            &ProgramEditor::PopupMenuAdvStringGridProgramDeleteAllClick);
    // Making the clicked cell current triggers the selection model's currentChanged, which updates
    // the editor's current row, so Add, Insert and Delete act on the row under the pointer. A
    // click below the last row keeps the previous current row. The position is in viewport
    // coordinates, the ones indexAt expects.
    connect(AdvStringGridProgram, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        const QModelIndex at = AdvStringGridProgram->indexAt(pos);
        if (at.isValid())
            AdvStringGridProgram->setCurrentIndex(at);
        PopupMenuAdvStringGridProgram->popup(AdvStringGridProgram->viewport()->mapToGlobal(pos));
    });
    row->addWidget(AdvStringGridProgram, 3);

    auto* form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    LabelProgramStepTotal = Named(new QLabel(panel), "LabelProgramStepTotal");
    bsComboBoxProgramStepTotal = Named(new QComboBox(panel), "bsComboBoxProgramStepTotal");
    // Item index n - 1 stands for n steps; RefreshFields and the editor both rely on this offset.
    for (int n = 1; n <= MaxProgramSteps; ++n)
        bsComboBoxProgramStepTotal->addItem(QString::number(n));
    bsComboBoxProgramStepTotal->setMaxVisibleItems(20);
    LabelProgramStepTotal->setBuddy(bsComboBoxProgramStepTotal);
    ButtonProgramGraph = Named(new QPushButton(panel), "ButtonProgramGraph");
    LabelProgramEditStepFrom = Named(new QLabel(panel), "LabelProgramEditStepFrom");
    bsComboBoxProgramStepFrom = Named(new QComboBox(panel), "bsComboBoxProgramStepFrom");
    LabelProgramEditStepFrom->setBuddy(bsComboBoxProgramStepFrom);
    LabelProgramEditStepTo = Named(new QLabel(panel), "LabelProgramEditStepTo");
    bsComboBoxProgramStepTo = Named(new QComboBox(panel), "bsComboBoxProgramStepTo");
    LabelProgramEditStepTo->setBuddy(bsComboBoxProgramStepTo);
    for (QComboBox* box : {bsComboBoxProgramStepFrom, bsComboBoxProgramStepTo})
        box->setMaxVisibleItems(20);
    CheckRadioBoxProgramSet = Named(new QCheckBox(panel), "CheckRadioBoxProgramSet");
    iAnalogProgramSetFrom = ValueField(panel, "iAnalogProgramSetFrom");
    LabelProgramSetTo = Named(new QLabel(panel), "LabelProgramSetTo");
    iAnalogProgramSetTo = ValueField(panel, "iAnalogProgramSetTo");
    CheckRadioBoxProgramDelay = Named(new QCheckBox(panel), "CheckRadioBoxProgramDelay");
    iAnalogProgramDelay = ValueField(panel, "iAnalogProgramDelay");
    iAnalogProgramDelay->setRange(ProgramEditor::MinDelayTime, ProgramEditor::MaxDelayTime);
    iAnalogProgramDelay->setSuffix(QStringLiteral(" S"));
    ButtonProgramBatchSet = Named(new QPushButton(panel), "ButtonProgramBatchSet");
    ButtonProgramBatchClear = Named(new QPushButton(panel), "ButtonProgramBatchClear");

    // The form and the range row are kept so that PlaceEditorFields can place the same widgets
    // again when the arrangement flips.
    editorGrid_ = form;
    rangeRow_ = new QHBoxLayout;
    rangeRow_->setContentsMargins(0, 0, 0, 0);
    rangeRow_->setSpacing(6);
    batchButtons_ = new QHBoxLayout;
    batchButtons_->addStretch(1);
    batchButtons_->addWidget(ButtonProgramBatchSet);
    batchButtons_->addWidget(ButtonProgramBatchClear);
    // The captions of the check boxes keep their width; the number fields give way.
    for (QCheckBox* box : {CheckRadioBoxProgramSet, CheckRadioBoxProgramDelay})
        box->setSizePolicy(QSizePolicy::Minimum, box->sizePolicy().verticalPolicy());
    // The page starts in the wide arrangement; eventFilter switches it once the panel's width is
    // known.
    PlaceEditorFields(false);
    form->setColumnStretch(1, 1);
    form->setColumnStretch(3, 1);
    row->addLayout(form, 4);

    setPanel_ = panel;
    panel->installEventFilter(this);

    // Without the refreshing_ guard, RefreshFields setting this box would call
    // bsComboBoxProgramStepTotalChange and reset the range it is showing. Index -1 comes from an
    // empty box and is ignored.
    connect(bsComboBoxProgramStepTotal, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!refreshing_ && index >= 0)
            editor_.bsComboBoxProgramStepTotalChange(index);
    });
    connect(bsComboBoxProgramStepFrom, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!refreshing_ && index >= 0)
            editor_.SetStepFromIndex(index);
    });
    connect(bsComboBoxProgramStepTo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!refreshing_ && index >= 0)
            editor_.SetStepToIndex(index);
    });
    connect(CheckRadioBoxProgramSet, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            editor_.SetCheckSet(on);
    });
    connect(CheckRadioBoxProgramDelay, &QCheckBox::toggled, this, [this](bool on) {
        if (!refreshing_)
            editor_.SetCheckDelay(on);
    });
    connect(iAnalogProgramSetFrom, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!refreshing_)
            editor_.SetSetFrom(v);
    });
    connect(iAnalogProgramSetTo, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!refreshing_)
            editor_.SetSetTo(v);
    });
    connect(iAnalogProgramDelay, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        if (!refreshing_)
            editor_.SetDelayTime(v);
    });
    // A value still being typed in a field counts when a batch button is pressed.
    auto commitFields = [this] {
        // interpretText turns the typed text into the value now, so its valueChanged reaches the
        // editor before the batch operation reads SetFrom, SetTo and DelayTime.
        for (QDoubleSpinBox* field : {iAnalogProgramSetFrom, iAnalogProgramSetTo, iAnalogProgramDelay})
            field->interpretText();
    };
    connect(ButtonProgramBatchSet, &QPushButton::clicked, this, [this, commitFields] {
        commitFields();
        editor_.ButtonProgramBatchSetClick();
    });
    connect(ButtonProgramBatchClear, &QPushButton::clicked, this, [this, commitFields] {
        commitFields();
        editor_.ButtonProgramBatchClearClick();
    });
    connect(ButtonProgramGraph, &QPushButton::clicked, this, &ProgramPage::ButtonProgramGraphClick);
}

// Rows are 0 (step count and Graph), 1 (range), 2 (set value from ~ to), 3 (delay) and 4 (batch
// buttons); row 5 takes the spare height so these rows stay at the top.
void ProgramPage::PlaceEditorFields(bool narrow)
{
    // eventFilter compares the new width class with this flag, so the form is rebuilt only when
    // the arrangement actually changes.
    narrowEditor_ = narrow;
    QGridLayout* form = editorGrid_;
    // Both layouts go through EmptyLayouts before the widgets are placed again.
    EmptyLayouts({form, rangeRow_.data()});
    form->addWidget(LabelProgramStepTotal, 0, 0);
    form->addWidget(bsComboBoxProgramStepTotal, 0, 1);
    form->addWidget(ButtonProgramGraph, 0, 3);
    // In a narrow panel the Graph button takes the width of its column, whatever the
    // style's smallest button.
    SetButtonsShrinkable({ButtonProgramGraph}, narrow);
    // In a narrow panel the range row keeps its texts out of the value columns.
    if (narrow) {
        rangeRow_->addWidget(LabelProgramEditStepFrom);
        rangeRow_->addWidget(bsComboBoxProgramStepFrom, 1);
        rangeRow_->addWidget(LabelProgramEditStepTo);
        rangeRow_->addWidget(bsComboBoxProgramStepTo, 1);
        form->addLayout(rangeRow_, 1, 0, 1, 4);
    } else {
        form->addWidget(LabelProgramEditStepFrom, 1, 0);
        form->addWidget(bsComboBoxProgramStepFrom, 1, 1);
        // Right alignment keeps the End Step text next to its box when column 2 is wider than the
        // text.
        form->addWidget(LabelProgramEditStepTo, 1, 2, Qt::AlignRight);
        form->addWidget(bsComboBoxProgramStepTo, 1, 3);
    }
    form->addWidget(CheckRadioBoxProgramSet, 2, 0);
    form->addWidget(iAnalogProgramSetFrom, 2, 1);
    form->addWidget(LabelProgramSetTo, 2, 2, Qt::AlignCenter);
    form->addWidget(iAnalogProgramSetTo, 2, 3);
    form->addWidget(CheckRadioBoxProgramDelay, 3, 0);
    form->addWidget(iAnalogProgramDelay, 3, 1);
    // The stretch put in front of the buttons pushes them to the right edge of the four spanned
    // columns.
    form->addLayout(batchButtons_, 4, 0, 1, 4);
    form->setRowStretch(5, 1);
}

void ProgramPage::BuildRunPanel(QFrame* panel, QFrame* optionPanel)
{
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    LabelProgramRunTimes = Named(new QLabel(panel), "LabelProgramRunTimes");
    column->addWidget(LabelProgramRunTimes);
    auto* options = new QVBoxLayout(optionPanel);
    options->setContentsMargins(8, 6, 8, 6);
    const char* names[3] = {"RadioButtonProgramRunOption1", "RadioButtonProgramRunOption2",
                            "RadioButtonProgramRunOption3"};
    // A radio button reports only when it turns on; the one turning off also emits toggled, but it
    // is ignored. Index i follows the editor's codes: 0 single step, 1 continuous, 2 loop.
    for (int i = 0; i < 3; ++i) {
        RadioButtonProgramRunOption[i] = Named(new QRadioButton(optionPanel), names[i]);
        options->addWidget(RadioButtonProgramRunOption[i]);
        connect(RadioButtonProgramRunOption[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !refreshing_)
                editor_.SetRunListModeIndex(i);
        });
    }
    column->addWidget(optionPanel);
    column->addStretch(1);
    ButtonProgramRun = Named(new QPushButton(panel), "ButtonProgramRun");
    ButtonProgramStop = Named(new QPushButton(panel), "ButtonProgramStop");
    for (QPushButton* b : {ButtonProgramRun, ButtonProgramStop}) {
        b->setMinimumHeight(32);
        column->addWidget(b);
    }
    // Stop starts disabled; ShowRunning swaps the two buttons when the engine reports a change.
    ButtonProgramStop->setEnabled(false);
    connect(ButtonProgramRun, &QPushButton::clicked, &engine_, &ProgramRunEngine::ButtonProgramRunClick);
    connect(ButtonProgramStop, &QPushButton::clicked, &engine_, &ProgramRunEngine::ButtonProgramStopClick);
}

void ProgramPage::BuildPreview(QFrame* panel)
{
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 6, 6, 6);
    previewTitle_ = new QGridLayout;
    LabelProgramPreview = Named(new QLabel(panel), "LabelProgramPreview");
    QFont bold = LabelProgramPreview->font();
    bold.setBold(true);
    LabelProgramPreview->setFont(bold);
    ButtonProgramGraphRefresh = Named(new QPushButton(panel), "ButtonProgramGraphRefresh");
    ButtonProgramGraphPrint = Named(new QPushButton(panel), "ButtonProgramGraphPrint");
    ButtonProgramGraphClose = Named(new QPushButton(panel), "ButtonProgramGraphClose");
    PlacePreviewTitle(false);
    column->addLayout(previewTitle_);
    // PanelProgramPreview is this same panel, so eventFilter sees its resizes and switches the
    // title arrangement.
    panel->installEventFilter(this);
    iPlotProgramPreview = new ProgramPreviewPlot(panel);
    iPlotProgramPreview->setMinimumSize(320, 200);
    column->addWidget(iPlotProgramPreview, 1);
    connect(ButtonProgramGraphRefresh, &QPushButton::clicked, this, &ProgramPage::ButtonProgramGraphRefreshClick);
    connect(ButtonProgramGraphPrint, &QPushButton::clicked, this, &ProgramPage::ButtonProgramGraphPrintClick);
    connect(ButtonProgramGraphClose, &QPushButton::clicked, this, &ProgramPage::ButtonProgramGraphCloseClick);
}

// Wide example: the title at (0,0), column 1 stretching, and the buttons in columns 2, 3 and 4.
// Narrow example: the title spans columns 0 to 2 of row 0, and the buttons take columns 0, 1 and 2
// of row 1, each stretching. A grid layout does not drop columns it once had, so the loop sets
// every column it reports; after a switch to narrow, columns 3 and 4 go back to stretch 0.
void ProgramPage::PlacePreviewTitle(bool narrow)
{
    // Wide: the title, room, and the buttons at the right. Narrow: the title on a row of
    // its own and the buttons sharing the row below.
    narrowPreview_ = narrow;
    EmptyLayouts({previewTitle_});
    QPushButton* buttons[] = {ButtonProgramGraphRefresh, ButtonProgramGraphPrint, ButtonProgramGraphClose};
    SetButtonsShrinkable({buttons[0], buttons[1], buttons[2]}, narrow);
    previewTitle_->addWidget(LabelProgramPreview, 0, 0, 1, narrow ? 3 : 1);
    for (int i = 0; i < 3; ++i)
        previewTitle_->addWidget(buttons[i], narrow ? 1 : 0, narrow ? i : i + 2);
    for (int c = 0; c < previewTitle_->columnCount(); ++c)
        previewTitle_->setColumnStretch(c, (narrow ? c < 3 : c == 1) ? 1 : 0);
}

// The name must match one built in BuildEditor; any other suffix finds nothing.
QAction* ProgramPage::GridAction(const char* suffix) const
{
    return PopupMenuAdvStringGridProgram->findChild<QAction*>(QStringLiteral("PopupMenuAdvStringGridProgram")
                                                              + QLatin1String(suffix));
}

// The editor may emit modelChanged with the model already bound (the same mode reloaded); then
// only the current row is shown again.
void ProgramPage::BindModel(ProgramTableModel* model)
{
    if (AdvStringGridProgram->model() != model) {
        // The view makes a new selection model for every model it is given; the old one
        // would stay behind on every mode change.
        QItemSelectionModel* previous = AdvStringGridProgram->selectionModel();
        AdvStringGridProgram->setModel(model);
        delete previous;
        // A new model brings a new header, so the column widths are set again.
        FitGridColumns();
        // This connection goes to the new selection model, since the old one and its connection
        // were just deleted. Comparing with the editor's row stops an echo: SetCurrentRow emits
        // currentRowChanged, and ShowCurrentRow then finds the row unchanged and does nothing.
        connect(AdvStringGridProgram->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex& current) {
                    if (current.isValid() && current.row() + 1 != editor_.CurrentRow())
                        editor_.SetCurrentRow(current.row() + 1);
                });
    }
    ShowCurrentRow(editor_.CurrentRow(), false);
}

// The list holds one value per grid column; FitColumnsToView applies them to the view's current
// width.
void ProgramPage::FitGridColumns()
{
    FitColumnsToView(AdvStringGridProgram, {50, 100, 100});
}

bool ProgramPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only sizes matter here; the watched panels send other events while they are taken
    // down, when their contents may be gone already.
    if (event->type() != QEvent::Resize)
        return QObject::eventFilter(watched, event);
    // A single filter serves three objects: the grid's viewport, the preview panel and the setting
    // panel. Both panels use the same NarrowEditorWidth threshold.
    if (watched == gridViewport_)
        FitGridColumns();
    if (watched == PanelProgramPreview) {
        const bool narrow = PanelProgramPreview->width() < NarrowEditorWidth;
        if (narrow != narrowPreview_)
            PlacePreviewTitle(narrow);
    }
    if (watched == setPanel_) {
        const bool narrow = setPanel_->width() < NarrowEditorWidth;
        if (narrow != narrowEditor_)
            PlaceEditorFields(narrow);
    }
    // The event is never consumed, so the panels still lay out their own contents.
    return QObject::eventFilter(watched, event);
}

// Steps are 1-based and rows 0-based, so step 3 is row 2. The current cell's column is kept unless
// it is column 0 or there is none; then column 1 is used, so the selection never lands on a step
// number.
void ProgramPage::ShowCurrentRow(int step, bool scrollToTop)
{
    QAbstractItemModel* model = AdvStringGridProgram->model();
    if (!model || step < 1 || step > model->rowCount())
        return;
    const QModelIndex current = AdvStringGridProgram->currentIndex();
    const int column = current.isValid() && current.column() > 0 ? current.column() : 1;
    const QModelIndex target = model->index(step - 1, column);
    // Resetting the same row would only move the column the operator chose.
    if (current.row() != target.row())
        AdvStringGridProgram->setCurrentIndex(target);
    if (scrollToTop)
        AdvStringGridProgram->scrollTo(target, QAbstractItemView::PositionAtTop);
}

// Steps are the step count index plus 1. The range boxes are rebuilt only when their item count
// differs, since clear() drops their selection. The clear() calls and every other widget change
// below happen with refreshing_ set, so none of them reaches the editor.
void ProgramPage::RefreshFields()
{
    refreshing_ = true;
    const int steps = editor_.StepTotalIndex() + 1;
    bsComboBoxProgramStepTotal->setCurrentIndex(steps - 1);
    for (QComboBox* box : {bsComboBoxProgramStepFrom, bsComboBoxProgramStepTo}) {
        if (box->count() != steps) {
            box->clear();
            for (int n = 1; n <= steps; ++n)
                box->addItem(QString::number(n));
        }
    }
    bsComboBoxProgramStepFrom->setCurrentIndex(editor_.StepFromIndex());
    bsComboBoxProgramStepTo->setCurrentIndex(editor_.StepToIndex());
    CheckRadioBoxProgramSet->setChecked(editor_.CheckSet());
    const QString unit = ProgramEditor::SetValueUnit(editor_.ShownMode());
    // Range and suffix are set before the values. Otherwise a value within the new mode's maximum
    // but above the previous mode's maximum would first be clamped to the old limit.
    for (QDoubleSpinBox* field : {iAnalogProgramSetFrom, iAnalogProgramSetTo}) {
        field->setRange(0, editor_.SetMaximum());
        field->setSuffix(unit);
    }
    iAnalogProgramSetFrom->setValue(editor_.SetFrom());
    iAnalogProgramSetTo->setValue(editor_.SetTo());
    CheckRadioBoxProgramDelay->setChecked(editor_.CheckDelay());
    iAnalogProgramDelay->setValue(editor_.DelayTime());
    const int option = editor_.RunListModeIndex();
    // A stored option outside 0 … 2 shows as Step, which matches how the editor treats it.
    RadioButtonProgramRunOption[option >= 0 && option <= 2 ? option : 0]->setChecked(true);
    refreshing_ = false;
}

// Run and Stop are never enabled together, so a second run cannot be started while one is running.
void ProgramPage::ShowRunning(bool running)
{
    ButtonProgramRun->setEnabled(!running);
    ButtonProgramStop->setEnabled(running);
}

void ProgramPage::ChangeLanguage(quint8 language)
{
    // The texts come from tr, which uses whichever translator is installed; the argument adds
    // nothing to that.
    Q_UNUSED(language);
    LabelProgramStepTotal->setText(tr("Program Steps"));
    LabelProgramEditStepFrom->setText(tr("Begin Step"));
    LabelProgramEditStepTo->setText(tr("End Step"));
    CheckRadioBoxProgramSet->setText(tr("Set Value"));
    LabelProgramSetTo->setText(tr(" ~"));
    CheckRadioBoxProgramDelay->setText(tr("Delay"));
    ButtonProgramBatchSet->setText(tr("Set"));
    ButtonProgramBatchClear->setText(tr("Clear"));
    ButtonProgramGraph->setText(tr("Graph"));
    GridAction("Add")->setText(tr("Add A Row(&X)"));
    GridAction("Insert")->setText(tr("Insert A Row(&Y)"));
    GridAction("Delete")->setText(tr("Delete A Row(&Z)"));
    GridAction("DeleteAll")->setText(tr("Delete All Rows(&A)"));
    LabelProgramRunTimes->setText(tr("Work Mode"));
    RadioButtonProgramRunOption[0]->setText(tr("Step"));
    RadioButtonProgramRunOption[1]->setText(tr("Continuous"));
    RadioButtonProgramRunOption[2]->setText(tr("Loop"));
    ButtonProgramRun->setText(tr("Run"));
    ButtonProgramStop->setText(tr("Stop"));
    LabelProgramPreview->setText(tr("Program Graph"));
    ButtonProgramGraphRefresh->setText(tr("Refresh"));
    ButtonProgramGraphPrint->setText(tr("Print"));
    ButtonProgramGraphClose->setText(tr("Close"));
    // The boxes' accessible names follow their label texts, so they change with the language.
    bsComboBoxProgramStepTotal->setAccessibleName(LabelProgramStepTotal->text());
    bsComboBoxProgramStepFrom->setAccessibleName(LabelProgramEditStepFrom->text());
    bsComboBoxProgramStepTo->setAccessibleName(LabelProgramEditStepTo->text());
    iPlotProgramPreview->Retranslate();
    // Headers, unit texts and the preview title carry the language and ResistanceUnit.
    editor_.RetranslateHeaders();
    FitGridColumns();
    RefreshFields();
}

void ProgramPage::SetCurveLineWidth(int width)
{
    iPlotProgramPreview->SetCurveLineWidth(width);
}

// Each click flips the panel's visibility. When the panel is shown it is raised above overlapping
// siblings and drawn; when it is hidden, the refresh returns at once.
void ProgramPage::ButtonProgramGraphClick()
{
    PanelProgramPreview->setVisible(PanelProgramPreview->isHidden());
    if (!PanelProgramPreview->isHidden())
        PanelProgramPreview->raise();
    ButtonProgramGraphRefreshClick();
}

void ProgramPage::ButtonProgramGraphCloseClick()
{
    PanelProgramPreview->hide();
}

void ProgramPage::ButtonProgramGraphRefreshClick()
{
    // While the panel is hidden, redraw requests are dropped; the plot is drawn when Graph shows
    // the panel again.
    if (PanelProgramPreview->isHidden())
        return;
    // The preview is built from the mode on show and its maximum set value, both taken from the
    // editor at the moment of drawing.
    iPlotProgramPreview->ShowPreview(BuildProgramPreview(editor_.Model(), editor_.SetMaximum()));
}

// The dialog is modal and runs on a local printer. Cancelling leaves without printing, and a
// failed PrintTo shows an error in the current UI language (Chinese when UILanguage is 0).
void ProgramPage::ButtonProgramGraphPrintClick()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(LabelProgramPreview->text());
    QPrintDialog dialog(&printer, PanelProgramPreview);
    dialog.setWindowTitle(ButtonProgramGraphPrint->text());
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!iPlotProgramPreview->PrintTo(printer))
        ShowMessage(MessageKind::Error, UILanguage == 0 ? QStringLiteral("无法打印程序图表。")
                                                        : QStringLiteral("The program graph could not be printed."));
}
