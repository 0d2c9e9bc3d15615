#pragma once
// The Go/NoGo table as the page's grid shows it: the table model with the colours and
// the bold type of the verdict cells (green passes, red failures) and the grey step
// column. The table itself (TestTableModel) carries texts only, so that programs without
// a window need no graphics library.

#include "autotest/TestTableModel.h"

class TestTableLookModel : public TestTableModel {
    Q_OBJECT
public:
    explicit TestTableLookModel(QObject* parent = nullptr) : TestTableModel(parent) {}

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};
