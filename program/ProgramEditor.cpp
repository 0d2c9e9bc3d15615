/*
 * Edits the step program of each mode, keeping one ProgramTableModel per mode slot plus the
 * batch-edit fields, all bound to a ProgramParaStru held by reference. SetProgramPara loads the
 * chosen mode's slot into its model and copies the stored batch fields into members, clamping each
 * one. Edits then work on the model of the shown mode. WriteProgramPara calls StoreTableOnShow,
 * which copies the model and fields back into the slot, and then writes the whole structure out.
 * Step numbers in model calls start at 1, while the from/to indices start at 0.
 */
#include "program/ProgramEditor.h"

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/Utils.h"
#include "control/ConsoleModes.h"
#include "program/ProgramTableModel.h"

#include <algorithm>
#include <cmath>

namespace {

// Cells may hold any text; below this a set value or delay is raised by the cell check.
constexpr double CellFloor = 0.1;

// A non-finite value becomes the low bound. Taking max(low, high) keeps std::clamp's bounds in
// order when the upper limit is below the lower, so with a maximum of 0 every set value becomes 0.
double HeldWithin(double value, double low, double high)
{
    if (!std::isfinite(value))
        return low;
    return std::clamp(value, low, std::max(low, high));
}

} // namespace

ProgramEditor::ProgramEditor(ProgramParaStru& para, QObject* parent)
    : QObject(parent)
    , para_(para)
{
    for (int slot = 0; slot < ParaModeCount; ++slot) {
        models_[slot] = new ProgramTableModel(this);
        // An edit counts only when it comes from the model of the mode shown; edits on the other
        // models are ignored.
        connect(models_[slot], &ProgramTableModel::cellEdited, this, [this, slot](int step, int column) {
            if (models_[slot] == &Model())
                AdvStringGridProgramEditingDone(step, column);
        });
    }
    RetranslateHeaders();
}

ProgramTableModel& ProgramEditor::Model() const
{
    const int slot = ModeSlot(shownMode_);
    // For a mode without a slot, slot 0's model stands in.
    return *models_[slot < 0 ? 0 : slot];
}

ProgramTableModel& ProgramEditor::ModelOfMode(int mode) const
{
    const int slot = ModeSlot(mode);
    return *models_[slot < 0 ? 0 : slot];
}

ProgramModeParaStru* ProgramEditor::ShownSlot() const
{
    const int slot = ModeSlot(shownMode_);
    // Unlike Model(), this gives nullptr when the shown mode has no slot.
    return slot < 0 ? nullptr : &para_.Mode[slot];
}

QString ProgramEditor::SetValueHeader(int mode)
{
    const QString prefix = tr("Set Value");
    switch (mode) {
    case ModeCV: return prefix + QStringLiteral("(V)");
    case ModeCC: return prefix + QStringLiteral("(A)");
    case ModeCR: return prefix + QStringLiteral("(") + ResistanceUnit + QStringLiteral(")");
    case ModeCW: return prefix + QStringLiteral("(W)");
    default: return prefix;
    }
}

QString ProgramEditor::PreviewTitle(int mode)
{
    switch (mode) {
    case ModeCV: return tr("Voltage (V)");
    case ModeCC: return tr("Current (A)");
    case ModeCR: return tr("Resistance (%1)").arg(ResistanceUnit);
    case ModeCW: return tr("Power (W)");
    default: return QString();
    }
}

QString ProgramEditor::SetValueUnit(int mode)
{
    switch (mode) {
    case ModeCV: return QStringLiteral(" V");
    case ModeCC: return QStringLiteral(" A");
    case ModeCR: return QStringLiteral(" ") + ResistanceUnit;
    case ModeCW: return QStringLiteral(" W");
    default: return QString();
    }
}

void ProgramEditor::RetranslateHeaders()
{
    for (ProgramTableModel* model : models_) {
        model->SetHeaderText(ProgramTableModel::ColumnStep, tr("Step"));
        model->SetHeaderText(ProgramTableModel::ColumnDelay, tr("Delay(S)"));
    }
    for (int slot = 0; slot < ParaModeCount; ++slot)
        models_[slot]->SetHeaderText(ProgramTableModel::ColumnSet, SetValueHeader(slot + 1));
    // While shownMode_ is 0, no preview title is sent.
    if (shownMode_ != 0)
        emit previewTitleChanged(PreviewTitle(shownMode_));
}

void ProgramEditor::SetProgramPara(int mode)
{
    const int slotIndex = ModeSlot(mode);
    // An unknown mode leaves every member as it was and only asks for a redraw.
    if (slotIndex < 0) {
        emit previewRedrawRequested();
        return;
    }
    const ProgramModeParaStru& slot = para_.Mode[slotIndex];
    shownMode_ = mode;
    // A negative maximum is taken as 0, so the clamps below get a valid range.
    setMaximum_ = std::max(0.0, KnobSettingsFor(mode).maximum);
    // The table: every cell emptied, then the slot's steps.
    ProgramTableModel& model = Model();
    model.LoadSlot(slot);
    model.SetHeaderText(ProgramTableModel::ColumnSet, SetValueHeader(mode));
    const int lastIndex = model.StepCount() - 1;
    // The stored indices are clamped into the loaded step count, which may differ from the count
    // they were saved with.
    stepFromIndex_ = std::clamp(slot.EditStepFromIndex, 0, lastIndex);
    stepToIndex_ = std::clamp(slot.EditStepToIndex, 0, lastIndex);
    checkSet_ = slot.CheckSet;
    setFrom_ = HeldWithin(slot.SetFrom, 0, setMaximum_);
    setTo_ = HeldWithin(slot.SetTo, 0, setMaximum_);
    para_.DelayTime = HeldWithin(para_.DelayTime, MinDelayTime, MaxDelayTime);
    if (para_.RunListModeIndex < 0 || para_.RunListModeIndex > 2)
        para_.RunListModeIndex = 0;
    // The current row starts at 1 and is kept within the steps, so a row past the end moves to the
    // last step.
    currentRow_ = std::clamp(currentRow_, 1, model.StepCount());
    emit modelChanged(&model);
    emit fieldsChanged();
    emit previewTitleChanged(PreviewTitle(mode));
    emit previewRedrawRequested();
}

void ProgramEditor::StoreTableOnShow()
{
    const int slotIndex = ModeSlot(ProgramTableMode);
    // The model holds the shown mode's steps, so they are written back only when that is the
    // table's mode; otherwise they would land in another mode's slot.
    if (slotIndex < 0 || ProgramTableMode != shownMode_)
        return;
    ProgramModeParaStru& slot = para_.Mode[slotIndex];
    Model().StoreSlot(slot);
    slot.EditStepFromIndex = stepFromIndex_;
    slot.EditStepToIndex = stepToIndex_;
    slot.CheckSet = checkSet_;
    slot.SetFrom = setFrom_;
    slot.SetTo = setTo_;
}

bool ProgramEditor::WriteProgramPara()
{
    StoreTableOnShow();
    return ::WriteProgramPara(QString(), para_);
}

int ProgramEditor::StepTotalIndex() const
{
    return Model().StepCount() - 1;
}

void ProgramEditor::SetStepFromIndex(int index)
{
    stepFromIndex_ = std::clamp(index, 0, StepTotalIndex());
}

void ProgramEditor::SetStepToIndex(int index)
{
    stepToIndex_ = std::clamp(index, 0, StepTotalIndex());
}

void ProgramEditor::SetCheckSet(bool checked)
{
    checkSet_ = checked;
}

void ProgramEditor::SetSetFrom(double value)
{
    setFrom_ = HeldWithin(value, 0, setMaximum_);
}

void ProgramEditor::SetSetTo(double value)
{
    setTo_ = HeldWithin(value, 0, setMaximum_);
}

void ProgramEditor::SetCheckDelay(bool checked)
{
    para_.CheckDelay = checked;
}

void ProgramEditor::SetDelayTime(double seconds)
{
    para_.DelayTime = HeldWithin(seconds, MinDelayTime, MaxDelayTime);
}

void ProgramEditor::SetRunListModeIndex(int index)
{
    para_.RunListModeIndex = (index >= 0 && index <= 2) ? index : 0;
}

void ProgramEditor::SetCurrentRow(int step, bool scrollToTop)
{
    currentRow_ = std::clamp(step, 1, Model().StepCount());
    emit currentRowChanged(currentRow_, scrollToTop);
}

void ProgramEditor::bsComboBoxProgramStepTotalChange(int index)
{
    ProgramTableModel& model = Model();
    // The index is the step count less one: index 4 gives 5 steps, capped at MaxProgramSteps. A
    // new count resets the batch range to all steps and pulls the current row back if it now lies
    // past the end.
    model.SetStepCount(std::clamp(index, 0, MaxProgramSteps - 1) + 1);
    stepFromIndex_ = 0;
    stepToIndex_ = model.StepCount() - 1;
    if (currentRow_ > model.StepCount())
        SetCurrentRow(model.StepCount());
    emit fieldsChanged();
}

QString ProgramEditor::CellNumberText(double value)
{
    // Uses three decimals with the system decimal sign: 1.5 gives "1.500", or "1,500" where the
    // sign is a comma.
    QString text = QString::number(value, 'f', 3);
    if (!SysDecimal.isEmpty() && SysDecimal != QStringLiteral("."))
        text.replace(QLatin1Char('.'), SysDecimal);
    return text;
}

void ProgramEditor::AdvStringGridProgramEditingDone(int step, int column)
{
    if (column == ProgramTableModel::ColumnSet || column == ProgramTableModel::ColumnDelay) {
        // Only set and delay cells hold numbers; edits in other columns only trigger the redraw.
        const double typed = StrToFloatLoose(Model().Text(step, column));
        // A number that cannot be written back (too large to be finite) leaves the cell
        // as typed; it reads as such a number wherever it is used.
        // A set value above the mode's maximum shows as the maximum the load will get.
        const double ceiling = column == ProgramTableModel::ColumnSet && setMaximum_ > 0 ? setMaximum_ : typed;
        if (std::isfinite(typed))
            Model().SetText(step, column, CellNumberText(std::clamp(typed, CellFloor, std::max(ceiling, CellFloor))));
    }
    emit previewRedrawRequested();
}

void ProgramEditor::ButtonProgramBatchSetClick()
{
    ProgramTableModel& model = Model();
    // Rows start at 1 and the range may run backwards. The loop steps toward b and stops after
    // writing it, so a single row also works.
    const int a = stepFromIndex_ + 1;
    const int b = stepToIndex_ + 1;
    const int span = b - a;
    const int direction = b >= a ? 1 : -1;
    for (int r = a;; r += direction) {
        if (checkSet_) {
            // Values run linearly from setFrom_ at row a to setTo_ at row b. From 10 to 20 over
            // rows 1 to 5, row 3 gets 10 + 10 * 2 / 4 = 15; over rows 5 to 1 it still gets 15.
            const double value = span == 0 ? setFrom_ : setFrom_ + (setTo_ - setFrom_) * (r - a) / span;
            model.SetText(r, ProgramTableModel::ColumnSet, CellNumberText(value));
        }
        if (para_.CheckDelay)
            model.SetText(r, ProgramTableModel::ColumnDelay, CellNumberText(para_.DelayTime));
        if (r == b)
            break;
    }
    emit previewRedrawRequested();
}

void ProgramEditor::ButtonProgramBatchClearClick()
{
    ProgramTableModel& model = Model();
    const int a = stepFromIndex_ + 1;
    const int b = stepToIndex_ + 1;
    const int direction = b >= a ? 1 : -1;
    for (int r = a;; r += direction) {
        model.ClearStep(r);
        if (r == b)
            break;
    }
    emit previewRedrawRequested();
}

void ProgramEditor::PopupMenuAdvStringGridProgramAddClick()
{
    const int steps = Model().StepCount();
    if (steps >= MaxProgramSteps)
        return;
    // Passing the current count as the index adds one step.
    bsComboBoxProgramStepTotalChange(steps);
}

void ProgramEditor::PopupMenuAdvStringGridProgramInsertClick()
{
    ProgramTableModel& model = Model();
    const int steps = model.StepCount();
    if (steps >= MaxProgramSteps)
        return;
    // The empty step goes in at the current row, kept within the steps.
    const int y = std::clamp(currentRow_, 1, steps);
    bsComboBoxProgramStepTotalChange(steps);
    // The count was raised first, so row steps + 1 exists. Copying from the bottom up moves each
    // step down before it is overwritten.
    for (int r = steps; r >= y; --r)
        model.CopyStep(r, r + 1);
    model.ClearStep(y);
}

void ProgramEditor::PopupMenuAdvStringGridProgramDeleteClick()
{
    ProgramTableModel& model = Model();
    const int steps = model.StepCount();
    // The only remaining step is emptied, never removed.
    if (steps == 1) {
        model.ClearStep(1);
        return;
    }
    const int y = std::clamp(currentRow_, 1, steps);
    // Steps below the current row move up by one, working top down. The count then drops by one
    // (index steps - 2), which drops the now duplicated last row.
    for (int r = y; r < steps; ++r)
        model.CopyStep(r + 1, r);
    bsComboBoxProgramStepTotalChange(steps - 2);
}

void ProgramEditor::PopupMenuAdvStringGridProgramDeleteAllClick()
{
    // Leaves a single step, which is then emptied.
    bsComboBoxProgramStepTotalChange(0);
    Model().ClearStep(1);
}
