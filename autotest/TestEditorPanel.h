#pragma once
// The editor of the test table (inside PanelTestSetMain): step count, batch range, the
// batch values with their check boxes, the Set and Clear buttons, and the grid itself.
// The controls hold the header values of the TestPara section.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class TestGridView;
class TestTableModel;
struct TestParaStru;
struct TestBatchFill;

class TestEditorPanel : public QWidget {
    Q_OBJECT
public:
    TestEditorPanel(TestTableModel& model, QWidget* parent = nullptr);
    ~TestEditorPanel() override;

    // Sets the controls and the table from the record, in the order the section is read.
    void LoadFromPara(const TestParaStru& para);
    // Puts the header values of the controls into the record (rows are the model's).
    void StoreIntoPara(TestParaStru& para) const;

    // Units and upper bounds of the set-value fields by the mode list; for SHORT and
    // OFF the fields are disabled, without unit, bounds unchanged.
    void bsComboBoxTestStepModeChange();
    // Units and upper bounds of the four limit fields by the measured-item list.
    void bsComboBoxTestStepTypeChange();
    // The step count changed: the table follows, the range lists are refilled.
    void bsComboBoxTestStepTotalChange();
    void ButtonTestBatchSetClick();
    void ButtonTestBatchClearClick();
    // The batch values as the controls hold them.
    TestBatchFill BatchValues() const;

    void Retranslate();

    TestGridView* AdvStringGridTest;
    QLabel* LabelTestStepTotal;
    QComboBox* bsComboBoxTestStepTotal;
    QLabel* LabelTestEditStepFrom;
    QComboBox* bsComboBoxTestStepFrom;
    QLabel* LabelTestEditStepTo;
    QComboBox* bsComboBoxTestStepTo;
    QCheckBox* CheckRadioBoxTestMode;
    QComboBox* bsComboBoxTestStepMode;
    QCheckBox* CheckRadioBoxTestSet;
    QDoubleSpinBox* iAnalogTestSetFrom;
    QLabel* LabelTestSetTo;
    QDoubleSpinBox* iAnalogTestSetTo;
    QCheckBox* CheckRadioBoxTestType;
    QComboBox* bsComboBoxTestStepType;
    QCheckBox* CheckRadioBoxTestMAX;
    QDoubleSpinBox* iAnalogTestMAXFrom;
    QLabel* LabelTestMAXTo;
    QDoubleSpinBox* iAnalogTestMAXTo;
    QCheckBox* CheckRadioBoxTestMIN;
    QDoubleSpinBox* iAnalogTestMINFrom;
    QLabel* LabelTestMINTo;
    QDoubleSpinBox* iAnalogTestMINTo;
    QCheckBox* CheckRadioBoxTestDelay;
    QDoubleSpinBox* iAnalogTestDelay;
    QPushButton* ButtonTestBatchSet;
    QPushButton* ButtonTestBatchClear;

signals:
    // Any header value changed (the section in memory follows).
    void changed();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Below this width (pixels) the mode and item lists take a row each.
    static constexpr int NarrowWidth = 330;
    // Puts the fields into the grid, in the narrow or the wide arrangement.
    void PlaceFields(bool narrow);
    // The header values after the step count: range, batch values, check boxes.
    void LoadHeader(const TestParaStru& para);
    // Refills the range lists with 1 … N and selects the first and the last.
    void RefillRangeLists(int steps);

    TestTableModel& model_;
    QGridLayout* controls_ = nullptr;
    QHBoxLayout* batchButtons_ = nullptr;
    QHBoxLayout* rangeRow_ = nullptr;   // the range captions and lists in a narrow panel
    bool narrow_ = false;
};
