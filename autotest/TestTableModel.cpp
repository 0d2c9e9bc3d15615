/*
 * Holds the Go/NoGo test table as rows of nine texts in rows_, with model row r - 1 as step r.
 * Views go through the QAbstractTableModel overrides; the editor and run engine use Cell, SetCell
 * and the row and batch commands. Each change is announced with row insert/remove brackets or
 * dataChanged, so attached views and TestTableLookModel's mark follow it. The table never has
 * fewer than one row, and the step column is computed rather than stored.
 */
#include "autotest/TestTableModel.h"

#include "app/FeatureParaStru.h"
#include "control/LoadControl.h"

#include <algorithm>

// The table starts with one empty step; SetStepCount and DeleteRow keep at least that one.
TestTableModel::TestTableModel(QObject* parent)
    : QAbstractTableModel(parent)
    , rows_(1)
{
}

int TestTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : StepCount();
}

int TestTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TestTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= StepCount())
        return {};
    const int column = index.column();
    const QString& text = rows_.at(index.row()).at(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        // The step number comes from the row position, so inserting or removing rows renumbers the
        // steps without touching rows_.
        return column == TestColStep ? QString::number(index.row() + 1) : text;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant TestTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (section) {
    case TestColStep: return tr("Step");
    case TestColMode: return tr("Test Mode");
    case TestColSet: return tr("Set Value");
    case TestColItem: return tr("Meas. Item");
    case TestColActual: return tr("Actual Value");
    case TestColMax: return tr("Max Value");
    case TestColMin: return tr("Min Value");
    case TestColDelay: return tr("Delay(S)");
    // The remaining section is TestColPass, given the range check above.
    default: return tr("Pass");
    }
}

Qt::ItemFlags TestTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only the number columns are editable in place; mode and item cells are written through
    // SetCell.
    if (IsTypedTestColumn(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TestTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !IsTypedTestColumn(index.column()))
        return false;
    // Model row 0 is step 1. CheckCell then rewrites the typed text, so "2.5" becomes "2.500" with
    // a point separator.
    SetCell(index.row() + 1, index.column(), value.toString());
    CheckCell(index.row() + 1, index.column());
    return true;
}

QString TestTableModel::Cell(int step, int column) const
{
    // Column 0 is refused along with out-of-range steps, since the step number is not stored in
    // rows_.
    if (step < 1 || step > StepCount() || column <= TestColStep || column >= ColumnCount)
        return {};
    return rows_.at(step - 1).at(column);
}

void TestTableModel::SetCell(int step, int column, const QString& text)
{
    if (step < 1 || step > StepCount() || column <= TestColStep || column >= ColumnCount)
        return;
    QString& cell = rows_[step - 1][column];
    // Writing the text a cell already holds emits nothing, so there is no repaint and no loss of a
    // refused-cell mark.
    if (cell == text)
        return;
    cell = text;
    EmitRowChanged(step, column, column);
}

void TestTableModel::CheckCell(int step, int column)
{
    if (!IsTypedTestColumn(column))
        return;
    double value = TestCellValue(Cell(step, column));
    // A set value shows the bound the load will get: 0 … the row's mode maximum.
    if (column == TestColSet) {
        // SHORT and OFF give mode 0 and no clamping. A value-carrying mode passes the number
        // through LoadControl::ClampSetValue before it is formatted.
        if (const int mode = TestStepValueMode(Cell(step, TestColMode)); mode != 0)
            value = LoadControl::ClampSetValue(mode, value);
    }
    SetCell(step, column, TestCellNumber(value, 3));
}

int TestTableModel::ClampStep(int step) const
{
    return std::clamp(step, 1, StepCount());
}

void TestTableModel::EmitRowChanged(int step, int firstColumn, int lastColumn)
{
    emit dataChanged(index(step - 1, firstColumn), index(step - 1, lastColumn));
}

void TestTableModel::SetStepCount(int steps)
{
    steps = std::clamp(steps, 1, MaxSteps);
    const int old = StepCount();
    if (steps == old)
        return;
    if (steps > old) {
        // Going from 3 to 5 steps announces rows 3 … 4 around the resize, as views must hear of
        // new rows while they are added.
        beginInsertRows({}, old, steps - 1);
        rows_.resize(steps);   // new rows are empty
        endInsertRows();
    } else {
        beginRemoveRows({}, steps, old - 1);
        rows_.resize(steps);
        endRemoveRows();
    }
    emit stepCountChanged(steps);
}

void TestTableModel::AddRow()
{
    if (StepCount() < MaxSteps)
        SetStepCount(StepCount() + 1);
}

void TestTableModel::InsertRow(int step)
{
    if (StepCount() >= MaxSteps)
        return;
    // A step past the end lands on the last step, so the new row goes before it rather than being
    // appended.
    step = ClampStep(step);
    beginInsertRows({}, step - 1, step - 1);
    rows_.insert(step - 1, Row{});
    endInsertRows();
    // The step numbers below the new row moved.
    emit dataChanged(index(step - 1, TestColStep), index(StepCount() - 1, TestColStep));
    emit stepCountChanged(StepCount());
}

void TestTableModel::DeleteRow(int step)
{
    step = ClampStep(step);
    // The last remaining step is emptied, not removed, keeping the one-row minimum.
    if (StepCount() == 1) {
        rows_[0] = Row{};
        EmitRowChanged(1, TestColMode, TestColPass);
        return;
    }
    beginRemoveRows({}, step - 1, step - 1);
    rows_.remove(step - 1);
    endRemoveRows();
    // Deleting the last step leaves no rows below to renumber: deleting step 5 of 5 leaves 4
    // steps, and 5 > 4.
    if (step <= StepCount())
        emit dataChanged(index(step - 1, TestColStep), index(StepCount() - 1, TestColStep));
    emit stepCountChanged(StepCount());
}

void TestTableModel::DeleteAllRows()
{
    // SetStepCount returns early when only one step is left, so the row is emptied and announced
    // here in either case.
    SetStepCount(1);
    rows_[0] = Row{};
    EmitRowChanged(1, TestColMode, TestColPass);
}

void TestTableModel::BatchFill(const TestBatchFill& fill)
{
    // Both ends are clamped into the table. The loop runs from a toward b in either direction and
    // stops after b.
    const int a = ClampStep(fill.fromStep);
    const int b = ClampStep(fill.toStep);
    const QString mode = fill.modeText.trimmed().toUpper();
    const bool noSetValue = mode == QLatin1String("SHORT") || mode == QLatin1String("OFF");
    const double setFrom = noSetValue ? 0 : fill.setFrom;
    const double setTo = noSetValue ? 0 : fill.setTo;
    const int direction = b >= a ? 1 : -1;
    for (int r = a;; r += direction) {
        Row& row = rows_[r - 1];
        if (fill.setMode)
            row[TestColMode] = fill.modeText;
        // With steps 5 to 3 and set values 1 to 3, step 5 gets 1.000, step 4 gets 2.000 and step 3
        // gets 3.000; SHORT or OFF turn both ends to 0.
        if (fill.setValue)
            row[TestColSet] = TestCellNumber(RampValue(setFrom, setTo, a, b, r), 3);
        if (fill.setItem)
            row[TestColItem] = fill.itemText;
        if (fill.setMax)
            row[TestColMax] = TestCellNumber(RampValue(fill.maxFrom, fill.maxTo, a, b, r), 3);
        if (fill.setMin)
            row[TestColMin] = TestCellNumber(RampValue(fill.minFrom, fill.minTo, a, b, r), 3);
        if (fill.setDelay)
            row[TestColDelay] = TestCellNumber(fill.delay, 3);
        if (r == b)
            break;
    }
    // Rows are written directly, without SetCell, so one signal covers every filled column of the
    // range; the result columns are outside it and untouched.
    emit dataChanged(index(std::min(a, b) - 1, TestColMode), index(std::max(a, b) - 1, TestColDelay));
}

void TestTableModel::BatchClear(int fromStep, int toStep)
{
    const int a = ClampStep(fromStep);
    const int b = ClampStep(toStep);
    for (int r = std::min(a, b); r <= std::max(a, b); ++r)
        rows_[r - 1] = Row{};
    emit dataChanged(index(std::min(a, b) - 1, TestColMode), index(std::max(a, b) - 1, TestColPass));
}

void TestTableModel::ClearResults()
{
    for (Row& row : rows_) {
        row[TestColActual].clear();
        row[TestColPass].clear();
    }
    // The range spans columns 4 … 8, including the unchanged limit and delay columns between them.
    emit dataChanged(index(0, TestColActual), index(StepCount() - 1, TestColPass));
}

void TestTableModel::LoadStoredColumns(const TestParaStru& para)
{
    // SetStepCount clamps the count into 1 … 200 and empties only the rows it adds, so the results
    // of rows already on show survive.
    SetStepCount(para.TestStepTotalIndex + 1);
    for (int step = 1; step <= StepCount(); ++step)
        for (int column : StoredTestColumns)
            rows_[step - 1][column] = para.Rows[step - 1].Cell[column];
    emit dataChanged(index(0, TestColMode), index(StepCount() - 1, TestColDelay));
}

void TestTableModel::StoreInto(TestParaStru& para) const
{
    para.TestStepTotalIndex = StepCount() - 1;
    // Every one of MaxTestSteps rows is written, and those past the step count are blanked, so
    // steps of a longer earlier table do not linger in para.
    for (int n = 0; n < MaxTestSteps; ++n)
        for (int column = TestColMode; column < ColumnCount; ++column)
            para.Rows[n].Cell[column] = n < StepCount() ? rows_.at(n).at(column) : QString();
}

std::optional<TestCellProblem> TestTableModel::FirstUnrunnableCell(int fromStep, int toStep) const
{
    // The range is clipped to the table: steps 0 … 500 on a 10-step table check steps 1 … 10, and
    // the first problem in step order wins.
    for (int step = std::max(1, fromStep); step <= std::min(toStep, StepCount()); ++step)
        if (auto problem = UnrunnableTestCell(step, rows_.at(step - 1)))
            return problem;
    return std::nullopt;
}

void TestTableModel::Retranslate()
{
    // headerData calls tr() on each request, so telling views that every column title changed is
    // enough to show the new language.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}
