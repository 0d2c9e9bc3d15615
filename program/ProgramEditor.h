#pragma once
// Editing the LIST programs: one step table per operating mode (CV, CC, CR, CW), the
// batch editor's values, the shared run options, and the operations of the Program page
// (step count, cell check, batch fill and clear, the four row commands). It holds no
// widgets: the Program page shows it and passes the operator's input in; the run engine
// and the preview read the table of the mode on show.
//
// The tables and editor values of the four modes are kept in a ProgramParaStru (the
// shared ProgramPara unless another is given), which the parameter file reads and writes.
// The table on show is the working copy of its mode's slot; it goes back into the slot
// when it is stored (mode change, shutdown, configuration save).

#include "app/FeatureParaStru.h"

#include <QObject>
#include <array>

class ProgramTableModel;

class ProgramEditor : public QObject {
    Q_OBJECT
public:
    explicit ProgramEditor(ProgramParaStru& para = ProgramPara, QObject* parent = nullptr);

    // The mode on show (1 … 4), 0 before the first SetProgramPara.
    int ShownMode() const { return shownMode_; }
    // The table of the mode on show (the CV table before the first SetProgramPara).
    ProgramTableModel& Model() const;
    ProgramTableModel& ModelOfMode(int mode) const;
    ProgramParaStru& Para() const { return para_; }

    // Shows the slot of `mode` (1 … 4): batch values, range, step count and steps, the
    // column-1 header and the preview title of the mode, the shared run options from the
    // record; then asks for a preview redraw. Any other mode only asks for the redraw.
    void SetProgramPara(int mode);
    // Copies the table on show and the editor values into the slot of ProgramTableMode
    // (nothing when it is 0, as right after the parameters were read) and the run options
    // into the record. No file is written.
    void StoreTableOnShow();
    // StoreTableOnShow, then writes the section to the parameter file. False when the
    // file did not take it.
    bool WriteProgramPara();

    // Header texts of columns 0 and 2 of every table, in the current language.
    void RetranslateHeaders();
    // Column-1 header of a mode: "Set Value(V)" / "设置值(V)", resistance with ResistanceUnit.
    static QString SetValueHeader(int mode);
    // Title of the preview plot for a mode, e.g. "Voltage (V)" / "电压 (V)".
    static QString PreviewTitle(int mode);
    // Unit text of the batch value fields: " V", " A", " " + ResistanceUnit, " W".
    static QString SetValueUnit(int mode);

    // The batch editor's values (of the mode on show) and the shared run options.
    int StepTotalIndex() const;
    int StepFromIndex() const { return stepFromIndex_; }
    int StepToIndex() const { return stepToIndex_; }
    bool CheckSet() const { return checkSet_; }
    double SetFrom() const { return setFrom_; }
    double SetTo() const { return setTo_; }
    double SetMaximum() const { return setMaximum_; }
    bool CheckDelay() const { return para_.CheckDelay; }
    double DelayTime() const { return para_.DelayTime; }
    int RunListModeIndex() const { return para_.RunListModeIndex; }
    static constexpr double MinDelayTime = 0.1;
    static constexpr double MaxDelayTime = 86400;

    void SetStepFromIndex(int index);
    void SetStepToIndex(int index);
    void SetCheckSet(bool checked);
    // Held within 0 … the mode's maximum, as the fields hold them.
    void SetSetFrom(double value);
    void SetSetTo(double value);
    void SetCheckDelay(bool checked);
    // Held within 0.1 … 86400 s.
    void SetDelayTime(double seconds);
    // 0 single step, 1 continuous, 2 loop; anything else counts as single step.
    void SetRunListModeIndex(int index);

    // The grid's current row (a step 1 … N); the run engine moves it as it runs.
    int CurrentRow() const { return currentRow_; }
    // Selects a step (held within 1 … N); with scrollToTop the grid shows it at its top.
    void SetCurrentRow(int step, bool scrollToTop = false);

    // The step count box changed to item `index` (index + 1 steps): the range boxes offer
    // 1 … N again with the whole range chosen; steps that appear are empty.
    void bsComboBoxProgramStepTotalChange(int index);
    // The operator finished editing a cell: a number below 0.1 becomes 0.1, the cell is
    // written back as "%.3f"; an unreadable text counts as 0 and becomes 0.100. The
    // preview is redrawn in every case.
    void AdvStringGridProgramEditingDone(int step, int column);
    // Batch fill and batch clear of the step range (either direction).
    void ButtonProgramBatchSetClick();
    void ButtonProgramBatchClearClick();
    // Row commands of the grid's pop-up menu, at the current row.
    void PopupMenuAdvStringGridProgramAddClick();
    void PopupMenuAdvStringGridProgramInsertClick();
    void PopupMenuAdvStringGridProgramDeleteClick();
    void PopupMenuAdvStringGridProgramDeleteAllClick();

    // A number written into a cell: "%.3f" with the system's decimal separator.
    static QString CellNumberText(double value);

signals:
    // The table on show was replaced (another mode, or the same mode reloaded).
    void modelChanged(ProgramTableModel* model);
    // The batch values, range, step count or run options changed; the page refreshes its
    // fields from the editor.
    void fieldsChanged();
    void currentRowChanged(int step, bool scrollToTop);
    // The preview must be drawn again (ButtonProgramGraphRefreshClick).
    void previewRedrawRequested();
    void previewTitleChanged(const QString& title);

private:
    ProgramModeParaStru* ShownSlot() const;

    ProgramParaStru& para_;
    std::array<ProgramTableModel*, ParaModeCount> models_{};
    int shownMode_ = 0;
    int stepFromIndex_ = 0;
    int stepToIndex_ = 0;
    bool checkSet_ = true;
    double setFrom_ = 5;
    double setTo_ = 5;
    double setMaximum_ = 0;
    int currentRow_ = 1;
};
