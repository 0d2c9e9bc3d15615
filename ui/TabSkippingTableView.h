#pragma once
// A table whose Tab and Shift+Tab step over the columns nobody types into (the step
// numbers of the LIST and Go/NoGo tables), in browsing and while a cell is being edited.
// Arrow keys and the mouse still reach every column.

#include <QSet>
#include <QTableView>
#include <utility>

class TabSkippingTableView : public QTableView {
    Q_OBJECT
public:
    explicit TabSkippingTableView(QWidget* parent = nullptr);

    void setTabSkippedColumns(const QSet<int>& columns) { skipped_ = columns; }
    QSet<int> tabSkippedColumns() const { return skipped_; }

    // The cell Tab (forward) or Shift+Tab reaches from (row, column) in a table of
    // rows × columns, row by row and wrapping at the ends, before any skipping.
    static std::pair<int, int> NextTabCell(int row, int column, int rows, int columns, bool forward);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

private:
    QSet<int> skipped_;
};
