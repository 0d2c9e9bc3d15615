/*
 * A table view whose Tab and Shift+Tab moves pass over the columns in skipped_. The base class
 * chooses the next cell first. While that cell's column is skipped, the view keeps stepping with
 * NextTabCell, which moves row by row and wraps at both ends of the table.
 */
#include "ui/TabSkippingTableView.h"

TabSkippingTableView::TabSkippingTableView(QWidget* parent)
    : QTableView(parent)
{
}

std::pair<int, int> TabSkippingTableView::NextTabCell(int row, int column, int rows, int columns, bool forward)
{
    // An empty table has no cell to move to, so the cell comes back unchanged.
    if (rows <= 0 || columns <= 0)
        return {row, column};
    if (forward) {
        if (column + 1 < columns)
            return {row, column + 1};
        return {row + 1 < rows ? row + 1 : 0, 0};
    }
    if (column > 0)
        return {row, column - 1};
    // For example, Shift+Tab from (0,0) in a 3×4 table wraps to (2,3), the last cell.
    return {row > 0 ? row - 1 : rows - 1, columns - 1};
}

QModelIndex TabSkippingTableView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    if ((action != MoveNext && action != MovePrevious) || !model() || skipped_.isEmpty())
        return next;
    const int rows = model()->rowCount(rootIndex());
    const int columns = model()->columnCount(rootIndex());
    // At most one round over the columns: a table of skipped columns only stays put.
    for (int tries = 0; next.isValid() && skipped_.contains(next.column()) && tries < columns; ++tries) {
        const auto [row, column] = NextTabCell(next.row(), next.column(), rows, columns, action == MoveNext);
        next = model()->index(row, column, rootIndex());
    }
    return next;
}
