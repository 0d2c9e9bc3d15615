#include "autotest/TestTableLook.h"

#include <QBrush>
#include <QColor>
#include <QFont>

QVariant TestTableLookModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::BackgroundRole && role != Qt::ForegroundRole && role != Qt::FontRole)
        return TestTableModel::data(index, role);
    if (!index.isValid() || index.row() >= StepCount())
        return {};
    const int column = index.column();
    const QString text = Cell(index.row() + 1, column);
    const bool verdict = column == TestColPass && (text == QLatin1String("Pass") || text == QLatin1String("Fail"));
    switch (role) {
    case Qt::BackgroundRole:
        // Operators read a Go/NoGo run at a glance: green passes, red failures.
        if (verdict)
            return text == QLatin1String("Pass") ? QBrush(QColor(0x2e, 0x9d, 0x4a)) : QBrush(QColor(0xd0, 0x3a, 0x3a));
        if (column == TestColStep)
            return QBrush(QColor(0xe4, 0xe8, 0xee));
        return {};
    case Qt::ForegroundRole:
        return verdict ? QVariant(QBrush(Qt::white)) : QVariant();
    default: {
        if (!verdict)
            return {};
        QFont bold;
        bold.setBold(true);
        return bold;
    }
    }
}
