/*
 * Keeps the set and delay texts of up to MaxProgramSteps steps in two fixed arrays, and shows the
 * first stepCount_ of them as rows of a three-column Qt table whose step column comes from the row
 * number. Every cell write passes through SetText, which stores only changed text and emits
 * dataChanged, so ClearStep, CopyStep and view edits all notify views the same way. Step-count
 * changes send row insert and remove notices, while LoadSlot replaces everything under a model
 * reset. Public calls use 1-based steps, and Qt indexes use 0-based rows.
 */
#include "program/ProgramTableModel.h"

#include <algorithm>

ProgramTableModel::ProgramTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ProgramTableModel::SetStepCount(int steps)
{
    // A count of 0 or less becomes one step and a count past the limit stops at the limit; an
    // unchanged count then returns without any row notice.
    steps = std::clamp(steps, 1, MaxProgramSteps);
    const int old = stepCount_;
    if (steps == old)
        return;
    if (steps > old) {
        // Growing from 3 to 5 steps inserts rows 3 and 4 (steps 4 and 5), and the loop empties
        // their texts before the rows appear.
        beginInsertRows(QModelIndex(), old, steps - 1);
        for (int step = old + 1; step <= steps; ++step) {
            set_[step - 1].clear();
            delay_[step - 1].clear();
        }
        stepCount_ = steps;
        endInsertRows();
    } else {
        // Shrinking from 5 to 3 removes rows 3 and 4; their texts stay in the arrays but are never
        // shown or stored.
        beginRemoveRows(QModelIndex(), steps, old - 1);
        stepCount_ = steps;
        endRemoveRows();
    }
}

bool ProgramTableModel::IsCell(int step, int column) const
{
    // Only columns 1 and 2 of a shown step are cells, so the step-number column and steps past the
    // count read as empty and ignore writes.
    return step >= 1 && step <= stepCount_ && (column == ColumnSet || column == ColumnDelay);
}

QString& ProgramTableModel::Cell(int step, int column)
{
    // Has no range check, so callers test IsCell first; it returns a reference so SetText can
    // compare and assign in place.
    return column == ColumnSet ? set_[step - 1] : delay_[step - 1];
}

QString ProgramTableModel::Text(int step, int column) const
{
    if (!IsCell(step, column))
        return QString();
    return column == ColumnSet ? set_[step - 1] : delay_[step - 1];
}

void ProgramTableModel::SetText(int step, int column, const QString& text)
{
    // Unchanged text returns here, so a no-op write emits no dataChanged.
    if (!IsCell(step, column) || Cell(step, column) == text)
        return;
    Cell(step, column) = text;
    const QModelIndex changed = index(step - 1, column);
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole});
}

void ProgramTableModel::ClearStep(int step)
{
    SetText(step, ColumnSet, QString());
    SetText(step, ColumnDelay, QString());
}

void ProgramTableModel::CopyStep(int from, int to)
{
    // Text is empty for a source outside the table, so copying from such a step empties the
    // target.
    SetText(to, ColumnSet, Text(from, ColumnSet));
    SetText(to, ColumnDelay, Text(from, ColumnDelay));
}

void ProgramTableModel::LoadSlot(const ProgramModeParaStru& slot)
{
    beginResetModel();
    // The slot holds the last step's 0-based index: 4 gives 5 steps, a negative value gives 1
    // step, and a larger value gives MaxProgramSteps.
    stepCount_ = std::clamp(slot.ProgramStepTotalIndex, 0, MaxProgramSteps - 1) + 1;
    for (int i = 0; i < MaxProgramSteps; ++i) {
        const bool shown = i < stepCount_;
        set_[i] = shown ? slot.GrdSet[i] : QString();
        delay_[i] = shown ? slot.GrdDelay[i] : QString();
    }
    endResetModel();
}

void ProgramTableModel::StoreSlot(ProgramModeParaStru& slot) const
{
    // The count goes back as a 0-based last index, the inverse of LoadSlot's +1.
    slot.ProgramStepTotalIndex = stepCount_ - 1;
    for (int i = 0; i < stepCount_; ++i) {
        slot.GrdSet[i] = set_[i];
        slot.GrdDelay[i] = delay_[i];
    }
}

void ProgramTableModel::SetHeaderText(int column, const QString& text)
{
    if (column < 0 || column >= ColumnCount || header_[column] == text)
        return;
    header_[column] = text;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

int ProgramTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : stepCount_;
}

int ProgramTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ProgramTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= stepCount_)
        return {};
    const int step = index.row() + 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        // The step column is computed from the row, so it has no stored text.
        return index.column() == ColumnStep ? QString::number(step) : Text(step, index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

bool ProgramTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    const int step = index.row() + 1;
    if (!IsCell(step, index.column()))
        return false;
    SetText(step, index.column(), value.toString());
    // This is emitted even when SetText skipped an unchanged text, so the cell check runs on every
    // committed edit.
    emit cellEdited(step, index.column());
    return true;
}

Qt::ItemFlags ProgramTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() != ColumnStep)
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ProgramTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < ColumnCount
        && (role == Qt::DisplayRole || role == Qt::AccessibleTextRole))
        return header_[section];
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}
