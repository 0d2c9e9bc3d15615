/*
 * Keeps the discharge step table as rows of two texts and serves it to a QTableView through the Qt
 * model interface. The Qt overrides work in 0-based rows, while the public methods take 1-based
 * step numbers. Operator edits arrive through setData and are normalised. SetCellText and LoadFrom
 * store texts exactly as given. The run reads each step's current and delay through GetTestCurrent
 * and GetTestDelayTime. The constructor, LoadFrom, AddRow, InsertRow, DeleteRow and DeleteAllRows
 * together keep the row count between 1 and MaxBatterySteps.
 */
#include "battery/BatteryStepModel.h"

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "battery/BatteryRules.h"

#include <algorithm>

BatteryStepModel::BatteryStepModel(QObject* parent)
    : QAbstractTableModel(parent)
    , rows_(1)
{
}

int BatteryStepModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int BatteryStepModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant BatteryStepModel::data(const QModelIndex& index, int role) const
{
    // A row past the end, as from an index kept across a removal, gives an empty value instead of
    // reading outside rows_.
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return rows_[index.row()][index.column()];
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

bool BatteryStepModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rows_.size())
        return false;
    // The typed text is cut to its first 9 characters before it is normalised, so "12.3456789" is
    // handled as "12.345678".
    const QString text = value.toString().left(9);
    // The column decides the normaliser; only the current column gets the CC maximum as its cap.
    rows_[index.row()][index.column()] = index.column() == CurrentColumn ? NormaliseCurrentCell(text, SystemPara.CC.MAX)
                                                                         : NormaliseDurationCell(text);
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags BatteryStepModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant BatteryStepModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section == CurrentColumn ? tr("Current(A)") : tr("Delay(S)");
}

QString BatteryStepModel::CellText(int step, int column) const
{
    // A step or column outside the table gives an empty string rather than an error.
    if (step < 1 || step > rows_.size() || column < 0 || column > 1)
        return {};
    return rows_[step - 1][column];
}

void BatteryStepModel::SetCellText(int step, int column, const QString& text)
{
    if (step < 1 || step > rows_.size() || column < 0 || column > 1)
        return;
    rows_[step - 1][column] = text;
    const QModelIndex cell = index(step - 1, column);
    emit dataChanged(cell, cell);
}

void BatteryStepModel::LoadFrom(const BatteryTestParaStru& para)
{
    beginResetModel();
    // The clamp means a record with TestStepTotal 0 or negative still loads one row
    // (para.Rows[0]), and a larger count is cut to MaxBatterySteps. A model reset is used because
    // the row count can change by any amount.
    const int count = std::clamp(para.TestStepTotal, 1, MaxBatterySteps);
    rows_.resize(count);
    for (int k = 0; k < count; ++k)
        rows_[k] = para.Rows[k];
    endResetModel();
}

void BatteryStepModel::StoreTo(BatteryTestParaStru& para) const
{
    // rows_ already stays within MaxBatterySteps; the min also keeps the loop inside the record's
    // Rows.
    para.TestStepTotal = std::min(int(rows_.size()), MaxBatterySteps);
    for (int k = 0; k < para.TestStepTotal; ++k)
        para.Rows[k] = rows_[k];
}

double BatteryStepModel::GetTestCurrent(int step) const
{
    if (step < 1 || step > rows_.size())
        return 0;
    return StepCurrentFromText(rows_[step - 1][CurrentColumn], SystemPara.CC.MAX);
}

int BatteryStepModel::GetTestDelayTime(int step) const
{
    if (step < 1 || step > rows_.size())
        return 100;
    return StepDelayMsFromText(rows_[step - 1][DurationColumn]);
}

bool BatteryStepModel::HasDischargeStep() const
{
    // The loop goes by step number so GetTestCurrent's bounds check and parsing apply, and it
    // returns at the first step above 0 A.
    for (int step = 1; step <= rows_.size(); ++step)
        if (GetTestCurrent(step) > 0)
            return true;
    return false;
}

void BatteryStepModel::AddRow()
{
    // At the limit the call does nothing and gives no sign to the caller.
    if (rows_.size() >= MaxBatterySteps)
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size()));
    rows_.append(std::array<QString, 2>{});
    endInsertRows();
}

void BatteryStepModel::InsertRow(int step)
{
    if (rows_.size() >= MaxBatterySteps)
        return;
    // The clamp puts the new empty row above the selected step. With 3 rows, step 5 becomes 3, so
    // the new row is step 3 and the old step 3 moves to 4. Step 0 inserts at the top.
    step = std::clamp(step, 1, int(rows_.size()));
    beginInsertRows({}, step - 1, step - 1);
    rows_.insert(step - 1, std::array<QString, 2>{});
    endInsertRows();
}

void BatteryStepModel::DeleteRow(int step)
{
    // When only one row is left, it is cleared rather than removed, whatever step was passed. This
    // keeps the one-step rule, and both cells are reported as changed.
    if (rows_.size() == 1) {
        rows_[0] = {};
        emit dataChanged(index(0, 0), index(0, 1));
        return;
    }
    if (step < 1 || step > rows_.size())
        return;
    beginRemoveRows({}, step - 1, step - 1);
    rows_.remove(step - 1);
    endRemoveRows();
}

void BatteryStepModel::DeleteAllRows()
{
    beginResetModel();
    // Deleting all rows leaves a single empty step rather than an empty table.
    rows_ = QVector<std::array<QString, 2>>(1);
    endResetModel();
}

void BatteryStepModel::Retranslate()
{
    // Only the two column titles depend on the language; the step numbers in the row headers do
    // not.
    emit headerDataChanged(Qt::Horizontal, 0, 1);
}
