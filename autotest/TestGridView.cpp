/*
 * Shows the test table model in a single-selection grid, where the mode and measured-item columns
 * are edited through one shared combo box placed over the cell. A mouse press, or Enter, Space or
 * F2, on those columns calls OpenChooser, which records the step and column. ChooserPicked later
 * writes the picked text back through the model and hides the box. The pop-up menu's row commands
 * need a model from setTestModel, and column widths are refitted on each resize and language
 * change.
 */
#include "autotest/TestGridView.h"

#include "autotest/TestTableModel.h"
#include "ui/TableColumnsFit.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

constexpr int CellEditorMaxLength = 8;

// In-place editor of at most 8 characters, centred like the cells.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // Only a line-edit editor gets the length limit and centring; any other editor the base
        // delegate makes is returned unchanged.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setMaxLength(CellEditorMaxLength);
            line->setAlignment(Qt::AlignCenter);
        }
        return editor;
    }
};

bool IsChooserColumn(int column)
{
    return column == TestColMode || column == TestColItem;
}

} // namespace

TestGridView::TestGridView(QWidget* parent)
    : TabSkippingTableView(parent)
    , chooser_(new QComboBox(this))
    , menu_(new QMenu(this))
{
    setObjectName(QStringLiteral("AdvStringGridTest"));
    setTabSkippedColumns({TestColStep});
    setItemDelegate(new CellDelegate(this));
    setAlternatingRowColors(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);

    chooser_->setObjectName(QStringLiteral("bsComboBoxTestGrdEditStepType"));
    chooser_->hide();
    // activated is emitted only when the user picks an entry, so filling and preselecting the list
    // in OpenChooser never writes to the model.
    connect(chooser_, &QComboBox::activated, this, &TestGridView::ChooserPicked);

    menu_->setObjectName(QStringLiteral("PopupMenuAdvStringGridTest"));
    add_ = menu_->addAction(QString());
    add_->setObjectName(QStringLiteral("PopupMenuAdvStringGridTestAdd"));
    insert_ = menu_->addAction(QString());
    insert_->setObjectName(QStringLiteral("PopupMenuAdvStringGridTestInsert"));
    delete_ = menu_->addAction(QString());
    delete_->setObjectName(QStringLiteral("PopupMenuAdvStringGridTestDelete"));
    deleteAll_ = menu_->addAction(QString());
    deleteAll_->setObjectName(QStringLiteral("PopupMenuAdvStringGridTestDeleteAll"));
    // Each action does nothing until setTestModel gives a model; Insert and Delete act on
    // CurrentStep, which is step 1 when no cell is current.
    connect(add_, &QAction::triggered, this, [this] { if (model_) model_->AddRow(); });
    connect(insert_, &QAction::triggered, this, [this] { if (model_) model_->InsertRow(CurrentStep()); });
    connect(delete_, &QAction::triggered, this, [this] { if (model_) model_->DeleteRow(CurrentStep()); });
    connect(deleteAll_, &QAction::triggered, this, [this] { if (model_) model_->DeleteAllRows(); });
}

void TestGridView::setTestModel(TestTableModel* model)
{
    model_ = model;
    setModel(model);
}

int TestGridView::CurrentStep() const
{
    const QModelIndex current = currentIndex();
    // Steps are 1-based and rows 0-based, so row 4 gives step 5.
    return current.isValid() ? current.row() + 1 : 1;
}

void TestGridView::SelectStep(int step, int topStep)
{
    // Steps outside 1 … StepCount are ignored, so with 10 steps SelectStep(11, 1) does nothing.
    if (!model_ || step < 1 || step > model_->StepCount())
        return;
    // The current column is kept so the selection only changes row; with no current cell the mode
    // column is used.
    const int column = currentIndex().isValid() ? currentIndex().column() : TestColMode;
    scrollTo(model_->index(topStep - 1, 0), QAbstractItemView::PositionAtTop);
    setCurrentIndex(model_->index(step - 1, column));
}

void TestGridView::OpenChooser(int step, int column, const QPoint& position)
{
    if (!model_ || !IsChooserColumn(column) || step < 1 || step > model_->StepCount())
        return;
    // The target cell is stored before the list is shown, because ChooserPicked writes to
    // chooserStep_ and chooserColumn_, not to whatever cell is current then.
    chooserStep_ = step;
    chooserColumn_ = column;
    chooser_->clear();
    chooser_->addItems(column == TestColMode ? TestModeItems() : TestItemItems());
    chooser_->setCurrentIndex(chooser_->findText(model_->Cell(step, column)));   // -1: none matches
    chooser_->setAccessibleName(model_->headerData(column, Qt::Horizontal).toString());
    chooser_->adjustSize();
    // The chooser is a child of the view, not of its viewport, so the viewport position is mapped
    // into view coordinates first.
    chooser_->move(viewport()->mapTo(this, position));
    chooser_->show();
    chooser_->raise();
    chooser_->setFocus(Qt::MouseFocusReason);
}

void TestGridView::ChooserPicked(int index)
{
    chooser_->hide();
    // A negative index leaves the cell as it was; focus returns to the view either way so keyboard
    // navigation carries on.
    if (model_ && index >= 0)
        model_->SetCell(chooserStep_, chooserColumn_, chooser_->itemText(index));
    setFocus(Qt::OtherFocusReason);
}

void TestGridView::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first so the clicked cell becomes current; any press that does not
    // open the chooser hides it.
    TabSkippingTableView::mousePressEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && index.isValid() && IsChooserColumn(index.column())) {
        OpenChooser(index.row() + 1, index.column(), event->position().toPoint());
        return;
    }
    chooser_->hide();
}

void TestGridView::keyPressEvent(QKeyEvent* event)
{
    // The chooser columns take no typing; Enter, Space or F2 opens their chooser instead.
    const QModelIndex current = currentIndex();
    const bool opensChooser = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || event->key() == Qt::Key_Space || event->key() == Qt::Key_F2;
    if (current.isValid() && IsChooserColumn(current.column()) && opensChooser) {
        // Opened from the keyboard, the chooser's top-left sits at the cell's bottom-left corner,
        // just under the cell; every other key goes to the base view.
        OpenChooser(current.row() + 1, current.column(), visualRect(current).bottomLeft());
        return;
    }
    TabSkippingTableView::keyPressEvent(event);
}

void TestGridView::contextMenuEvent(QContextMenuEvent* event)
{
    chooser_->hide();
    // A disabled view shows no menu; a right-click on a cell makes it current first, so Insert and
    // Delete act on that row.
    if (!isEnabled())
        return;
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        setCurrentIndex(index);
    menu_->popup(event->globalPos());
}

void TestGridView::FitColumns()
{
    // language_ 0 picks the Chinese widths and any other value the English ones, which also apply
    // before the first Retranslate since language_ starts at 1.
    static const QList<int> English{30, 63, 60, 65, 73, 60, 60, 60, 60};
    static const QList<int> Chinese{30, 60, 60, 60, 60, 60, 60, 60, 60};
    // Nine columns in the page's narrow column: the titles may take two lines, so Pass
    // stays in sight without scrolling sideways.
    FitColumnsToView(this, language_ == 0 ? Chinese : English, true);
}

void TestGridView::resizeEvent(QResizeEvent* event)
{
    TabSkippingTableView::resizeEvent(event);
    FitColumns();
}

void TestGridView::Retranslate(quint8 language)
{
    // Set before FitColumns, which reads it to choose the width list.
    language_ = language;
    FitColumns();
    add_->setText(tr("Add A Row(&X)"));
    insert_->setText(tr("Insert A Row(&Y)"));
    delete_->setText(tr("Delete A Row(&Z)"));
    deleteAll_->setText(tr("Delete All Rows(&A)"));
    setAccessibleName(tr("Test table"));
}
