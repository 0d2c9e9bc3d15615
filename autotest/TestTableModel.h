#pragma once
// The Go/NoGo test table as a model: 9 columns of texts, one row per step (model row
// r - 1 is step r; column 0 shows the step number). The editor, the run engine and the
// grid all work on it; nothing here needs a window (the grid's colours come from
// TestTableLookModel).

#include "autotest/TestTableRules.h"

#include <QAbstractTableModel>
#include <QVector>
#include <array>

struct TestParaStru;

// The values of a batch fill as the editor controls hold them.
struct TestBatchFill {
    int fromStep = 1;
    int toStep = 1;
    bool setMode = true;
    QString modeText = QStringLiteral("CV");
    bool setValue = true;
    double setFrom = 0, setTo = 0;
    bool setItem = true;
    QString itemText = QStringLiteral("V");
    bool setMax = true;
    double maxFrom = 0, maxTo = 0;
    bool setMin = true;
    double minFrom = 0, minTo = 0;
    bool setDelay = true;
    double delay = 1;
};

class TestTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int MaxSteps = 200;
    static constexpr int ColumnCount = 9;
    using Row = std::array<QString, ColumnCount>;   // index 0 unused (the step number)

    explicit TestTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // What the operator typed: only the number columns take it, and the cell check
    // rewrites it as "%.3f" of its number (unreadable text gives 0.000).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    int StepCount() const { return int(rows_.size()); }
    // Cell of step 1 … StepCount(); an empty text outside the table.
    QString Cell(int step, int column) const;
    // Writes a cell as it is (the chooser, the run engine, tests).
    void SetCell(int step, int column, const QString& text);
    // The cell check after editing: number columns become "%.3f" of their number.
    void CheckCell(int step, int column);
    // The first cell of steps fromStep … toStep that keeps its step from running
    // (UnrunnableTestCell); nothing when they can all run.
    std::optional<TestCellProblem> FirstUnrunnableCell(int fromStep, int toStep) const;

    // Step count 1 … 200; rows that appear are empty.
    void SetStepCount(int steps);
    // The four row commands of the pop-up menu; `step` is the current row.
    void AddRow();
    void InsertRow(int step);
    void DeleteRow(int step);
    void DeleteAllRows();

    // Fills the steps fromStep … toStep (either direction) with the ramps of `fill`; the
    // set-value ramp is 0 when the mode is SHORT or OFF. Results are left alone.
    void BatchFill(const TestBatchFill& fill);
    // Empties columns 1 … 8 of the steps fromStep … toStep, results included.
    void BatchClear(int fromStep, int toStep);
    // Empties the actual-value and pass columns of every step.
    void ClearResults();

    // Takes the step count and the stored columns 1, 2, 3, 5, 6, 7 of `para`; the result
    // columns of steps already on show stay.
    void LoadStoredColumns(const TestParaStru& para);
    // Puts the step count and every cell into `para` (steps beyond the count emptied).
    void StoreInto(TestParaStru& para) const;

    // Re-reads the column titles (language switch).
    void Retranslate();

signals:
    void stepCountChanged(int steps);

private:
    int ClampStep(int step) const;
    void EmitRowChanged(int step, int firstColumn, int lastColumn);

    QVector<Row> rows_;
};
