#pragma once
// The Program page of the main window: the step editor (grid, step count, batch fill and
// clear, row menu), the run panel (run option, Run and Stop) and the preview panel. It
// fills panels that the main window owns and binds their controls to the editor and the
// run engine, which hold the logic.

#include <QObject>
#include <QPointer>

class ProgramEditor;
class ProgramPreviewPlot;
class ProgramRunEngine;
class ProgramTableModel;
class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

class ProgramPage : public QObject {
    Q_OBJECT
public:
    // The panels: the editor, the run panel, the run-option panel inside it and the
    // preview panel (hidden until Graph is pressed).
    ~ProgramPage() override;
    ProgramPage(ProgramEditor& editor, ProgramRunEngine& engine, QFrame* setPanel, QFrame* runPanel,
                QFrame* runOptionPanel, QFrame* previewPanel, QObject* parent = nullptr);

    // Texts of every control in the current translation (tr()); the resistance unit from
    // ResistanceUnit.
    void ChangeLanguage(quint8 language);
    void SetCurveLineWidth(int width);

    // Graph toggles the preview panel, Close hides it, Refresh redraws it while it shows.
    void ButtonProgramGraphClick();
    void ButtonProgramGraphCloseClick();
    void ButtonProgramGraphRefreshClick();
    // Prints the preview plot on a printer chosen by the operator (or into a PDF file).
    void ButtonProgramGraphPrintClick();

    // Controls, named as the rest of the program and the tests look them up.
    QTableView* AdvStringGridProgram = nullptr;
    QMenu* PopupMenuAdvStringGridProgram = nullptr;
    QLabel* LabelProgramStepTotal = nullptr;
    QComboBox* bsComboBoxProgramStepTotal = nullptr;
    QLabel* LabelProgramEditStepFrom = nullptr;
    QComboBox* bsComboBoxProgramStepFrom = nullptr;
    QLabel* LabelProgramEditStepTo = nullptr;
    QComboBox* bsComboBoxProgramStepTo = nullptr;
    QCheckBox* CheckRadioBoxProgramSet = nullptr;
    QDoubleSpinBox* iAnalogProgramSetFrom = nullptr;
    QLabel* LabelProgramSetTo = nullptr;
    QDoubleSpinBox* iAnalogProgramSetTo = nullptr;
    QCheckBox* CheckRadioBoxProgramDelay = nullptr;
    QDoubleSpinBox* iAnalogProgramDelay = nullptr;
    QPushButton* ButtonProgramBatchSet = nullptr;
    QPushButton* ButtonProgramBatchClear = nullptr;
    QPushButton* ButtonProgramGraph = nullptr;
    QLabel* LabelProgramRunTimes = nullptr;
    QRadioButton* RadioButtonProgramRunOption[3] = {};
    QPushButton* ButtonProgramRun = nullptr;
    QPushButton* ButtonProgramStop = nullptr;
    QFrame* PanelProgramPreview = nullptr;
    QLabel* LabelProgramPreview = nullptr;
    QPushButton* ButtonProgramGraphRefresh = nullptr;
    QPushButton* ButtonProgramGraphPrint = nullptr;
    QPushButton* ButtonProgramGraphClose = nullptr;
    ProgramPreviewPlot* iPlotProgramPreview = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildEditor(QFrame* panel);
    // The grid's columns at their built widths, or narrower (not below their titles)
    // where the grid is too narrow to show them all.
    void FitGridColumns();
    // Puts the batch fields into their grid, in the narrow or the wide arrangement.
    void PlaceEditorFields(bool narrow);
    // Below this width (pixels) of the set-up panel the range row is a row of its own.
    static constexpr int NarrowEditorWidth = 330;
    void BuildRunPanel(QFrame* panel, QFrame* optionPanel);
    void BuildPreview(QFrame* panel);
    void BindModel(ProgramTableModel* model);
    // Shows the editor's values in the fields (without feeding them back).
    void RefreshFields();
    void ShowCurrentRow(int step, bool scrollToTop);
    void ShowRunning(bool running);
    QAction* GridAction(const char* suffix) const;

    ProgramEditor& editor_;
    ProgramRunEngine& engine_;
    bool refreshing_ = false;
    QGridLayout* editorGrid_ = nullptr;
    // The range captions and lists in a narrow panel (the panel's layout deletes it while
    // it belongs to the grid, possibly before this page goes).
    QPointer<QHBoxLayout> rangeRow_;
    QHBoxLayout* batchButtons_ = nullptr;
    bool narrowEditor_ = false;
    // Watched for their sizes.
    QWidget* setPanel_ = nullptr;
    QWidget* gridViewport_ = nullptr;
    // The preview's title and its three buttons: one row in a wide panel, the title
    // above the buttons in a narrow one.
    QGridLayout* previewTitle_ = nullptr;
    bool narrowPreview_ = false;
    void PlacePreviewTitle(bool narrow);
};
