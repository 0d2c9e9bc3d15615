/*
 * Adds colour and bold type to the Go/NoGo table for the grid, and keeps one refused-cell mark.
 * MarkRefusedCell stores the mark and repaints its old and new cell. The constructor's connections
 * drop the mark once the marked cell's data, the row set or the whole model changes. data() paints
 * the mark only where no verdict or step-column colour applies.
 */
#include "autotest/TestTableLook.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <utility>

TestTableLookModel::TestTableLookModel(QObject* parent)
    : TestTableModel(parent)
{
    // The mark goes once the cell is edited or rows move under it.
    connect(this, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
        // MarkRefusedCell's own repaints carry exactly this role list; without skipping them,
        // marking a cell would clear the mark at once. Other changes, including SetCell's
        // role-less ones, clear it when their range covers the marked cell.
        if (roles == QList<int>{Qt::BackgroundRole})
            return;   // the mark itself
        if (refusedStep_ > 0 && from.row() <= refusedStep_ - 1 && to.row() >= refusedStep_ - 1 &&
            from.column() <= refusedColumn_ && to.column() >= refusedColumn_)
            MarkRefusedCell(0, 0);
    });
    // Inserting or removing rows renumbers the steps, so the mark would point at a different step.
    for (auto rowsMoved : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, rowsMoved, this, [this] { MarkRefusedCell(0, 0); });
    connect(this, &QAbstractItemModel::modelReset, this, [this] { MarkRefusedCell(0, 0); });
}

void TestTableLookModel::MarkRefusedCell(int step, int column)
{
    const int oldStep = refusedStep_;
    const int oldColumn = refusedColumn_;
    refusedStep_ = step;
    refusedColumn_ = column;
    // Both cells are repainted so the old mark disappears. Moving the mark from step 3, column 2
    // to step 5, column 5 emits rows 2 and 4; step 0 or a step past the table emits nothing.
    for (const auto& [s, c] : {std::pair{oldStep, oldColumn}, std::pair{step, column}})
        if (s > 0 && s <= StepCount())
            emit dataChanged(index(s - 1, c), index(s - 1, c), {Qt::BackgroundRole});
}

QVariant TestTableLookModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::FontRole)
        return TestTableModel::data(index, role);
    if (!index.isValid() || index.row() >= StepCount())
        return {};
    const int column = index.column();
    const QString text = Cell(index.row() + 1, column);
    // Only the pass column holding exactly "Pass" or "Fail" counts; Cell() gives empty text for
    // the step column.
    const bool verdict = column == TestColPass && (text == QLatin1String("Pass") || text == QLatin1String("Fail"));
    switch (role) {
    case Qt::BackgroundRole:
        // Operators read a Go/NoGo run at a glance: green passes, red failures.
        if (verdict)
            return text == QLatin1String("Pass") ? QBrush(QColor(0x2e, 0x9d, 0x4a)) : QBrush(QColor(0xd0, 0x3a, 0x3a));
        if (column == TestColStep)
            return QBrush(QColor(0xe4, 0xe8, 0xee));
        if (index.row() + 1 == refusedStep_ && column == refusedColumn_)
            return QBrush(QColor(0xf6, 0xc4, 0xc4));
        return {};
    case Qt::ForegroundRole:
        return verdict ? QVariant(QBrush(Qt::white)) : QVariant();
    // Only FontRole reaches here, since every other role returned at the top.
    default: {
        if (!verdict)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    }
}
