#pragma once
// The test table on screen (AdvStringGridTest): typing only into the number columns (at
// most 8 characters, checked when the edit ends), the in-cell chooser of the mode and
// measured-item columns, Tab stepping over the step numbers, and the pop-up menu with
// the four row commands.

#include "ui/TabSkippingTableView.h"

class QComboBox;
class QMenu;
class TestTableModel;

class TestGridView : public TabSkippingTableView {
    Q_OBJECT
public:
    explicit TestGridView(QWidget* parent = nullptr);

    void setTestModel(TestTableModel* model);
    TestTableModel* testModel() const { return model_; }

    // The in-cell chooser (bsComboBoxTestGrdEditStepType), hidden unless open.
    QComboBox* chooser() const { return chooser_; }
    QMenu* popupMenu() const { return menu_; }
    QAction* RowAddAction() const { return add_; }
    QAction* RowInsertAction() const { return insert_; }
    QAction* RowDeleteAction() const { return delete_; }
    QAction* RowDeleteAllAction() const { return deleteAll_; }

    // Opens the chooser on the cell of `step` in column 1 or 3 with its top-left corner
    // at `position` (viewport coordinates, as mouse events and visualRect give them), with
    // the cell's text preselected.
    void OpenChooser(int step, int column, const QPoint& position);
    // The step of the current cell (1 … N).
    int CurrentStep() const;
    // Selects `step` and scrolls so that `topStep` is the top row.
    void SelectStep(int step, int topStep);

    // Column titles, widths and menu texts of the current language: the widths of the
    // language, widened where a title needs more room in the font on show, narrowed
    // (not below the titles) where the view is too narrow for them.
    void Retranslate(quint8 language);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ChooserPicked(int index);
    void FitColumns();

    TestTableModel* model_ = nullptr;
    QComboBox* chooser_;
    QMenu* menu_;
    QAction* add_;
    QAction* insert_;
    QAction* delete_;
    QAction* deleteAll_;
    int chooserStep_ = 0;
    int chooserColumn_ = 0;
    quint8 language_ = 1;
};
