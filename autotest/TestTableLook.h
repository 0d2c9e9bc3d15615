#pragma once
// The Go/NoGo table as the page's grid shows it: the table model with the colours and
// the bold type of the verdict cells (green passes, red failures), the grey step column
// and the light red of a cell that kept the table from running. The table itself (TestTableModel) carries texts only, so that programs without
// a window need no graphics library.

#include "autotest/TestTableModel.h"

class TestTableLookModel : public TestTableModel {
    Q_OBJECT
public:
    explicit TestTableLookModel(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Marks the cell a step or a run was refused for, until it or the table changes
    // (step 0: no mark).
    void MarkRefusedCell(int step, int column);
    int RefusedStep() const { return refusedStep_; }
    int RefusedColumn() const { return refusedColumn_; }

private:
    int refusedStep_ = 0;
    int refusedColumn_ = 0;
};
