#pragma once
// The step table of one operating mode's LIST program, as texts per cell: column 0 the
// step number, column 1 the set value, column 2 the delay in seconds. Rows are steps
// 1 … N (N = 1 … 200). Texts are kept exactly as typed; they become numbers only where
// they are run, plotted or checked. The grid on the Program page shows this model; the
// run engine and the preview read it.

#include "app/FeatureParaStru.h"

#include <QAbstractTableModel>
#include <QString>
#include <array>

class ProgramTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int ColumnStep = 0;
    static constexpr int ColumnSet = 1;
    static constexpr int ColumnDelay = 2;
    static constexpr int ColumnCount = 3;
    // Characters a cell takes while it is edited in place.
    static constexpr int MaxCellLength = 9;

    explicit ProgramTableModel(QObject* parent = nullptr);

    int StepCount() const { return stepCount_; }
    // Changes the number of steps (held within 1 … 200). Steps that appear are empty, so a
    // step that was cut off earlier comes back empty.
    void SetStepCount(int steps);

    // Text of step 1 … N in column 1 or 2 (empty outside the table).
    QString Text(int step, int column) const;
    void SetText(int step, int column, const QString& text);
    // Empties columns 1 and 2 of a step.
    void ClearStep(int step);
    // Copies columns 1 and 2 of one step to another.
    void CopyStep(int from, int to);
    // Empties every step's cells, then takes the step count and the step texts of a slot.
    void LoadSlot(const ProgramModeParaStru& slot);
    // Copies the step count and the texts of steps 1 … N into a slot; entries beyond N keep
    // their old texts.
    void StoreSlot(ProgramModeParaStru& slot) const;

    void SetHeaderText(int column, const QString& text);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // An edit by the operator: stores the text as typed, then reports cellEdited so the
    // cell check can run.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The operator finished editing the cell of `step` in `column`.
    void cellEdited(int step, int column);

private:
    bool IsCell(int step, int column) const;
    QString& Cell(int step, int column);

    int stepCount_ = 1;
    std::array<QString, MaxProgramSteps> set_;
    std::array<QString, MaxProgramSteps> delay_;
    std::array<QString, ColumnCount> header_;
};
