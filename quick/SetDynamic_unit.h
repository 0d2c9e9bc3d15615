#pragma once
// The dynamic-mode dialog: edits one of the three stored transient settings. OK keeps
// the smaller level as LevelA and the larger as LevelB, stores the widths and edges as
// entered and writes the dynamic section of the parameter file.

#include <QDialog>
#include <array>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

class TSetDynamicForm : public QDialog {
    Q_OBJECT
public:
    // `editIndex` 1..3 is the setting (DynamicEditIndex).
    explicit TSetDynamicForm(int editIndex, QWidget* parent = nullptr);

    void ChangeLanguage(quint8 language);
    void ButtonOkClick();

    QDoubleSpinBox* iAnalogLevelA = nullptr;
    QDoubleSpinBox* iAnalogWidthA = nullptr;
    QDoubleSpinBox* iAnalogRising = nullptr;
    QDoubleSpinBox* iAnalogLevelB = nullptr;
    QDoubleSpinBox* iAnalogWidthB = nullptr;
    QDoubleSpinBox* iAnalogFalling = nullptr;
    QLabel* LabelLevelA = nullptr;
    QLabel* LabelWidthA = nullptr;
    QLabel* LabelRising = nullptr;
    QLabel* LabelLevelB = nullptr;
    QLabel* LabelWidthB = nullptr;
    QLabel* LabelFalling = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void retranslate();

    int editIndex_;
};
