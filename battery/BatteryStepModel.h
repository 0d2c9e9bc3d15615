#pragma once
// The discharge step table: one row per step, column 0 the current in A, column 1 the
// duration in s, both held as the texts the operator typed (after normalisation). Steps
// are numbered 1..StepCount() as in the parameter file; model row r is step r + 1.
// There is always at least one step.

#include <QAbstractTableModel>
#include <QString>
#include <QVector>
#include <array>

struct BatteryTestParaStru;

class BatteryStepModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int CurrentColumn = 0;
    static constexpr int DurationColumn = 1;

    explicit BatteryStepModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // An edit by the operator: the text is normalised (current capped at CC_MAX and kept to
    // 4 decimals, duration to 3; negatives 0) before it is stored.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int StepCount() const { return int(rows_.size()); }
    QString CellText(int step, int column) const;
    // Stores a text as it is (reading the parameter file).
    void SetCellText(int step, int column, const QString& text);
    // Puts the table to `count` steps taken from the record's rows, and back.
    void LoadFrom(const BatteryTestParaStru& para);
    void StoreTo(BatteryTestParaStru& para) const;

    // The step's current (A) and duration (ms), as the run uses them. A step outside the
    // table gives 0 A and 100 ms.
    double GetTestCurrent(int step) const;
    int GetTestDelayTime(int step) const;
    // Whether any step has a current above 0 A (a table a run can discharge with).
    bool HasDischargeStep() const;

    // Row commands of the table's pop-up menu; `step` is the selected step.
    void AddRow();
    void InsertRow(int step);
    void DeleteRow(int step);
    void DeleteAllRows();

    // The column titles follow the interface language.
    void Retranslate();

private:
    QVector<std::array<QString, 2>> rows_;
};
