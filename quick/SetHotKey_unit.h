#pragma once
// The hotkey dialog: edits one stored hotkey value of the current mode. OK stores the
// value and writes the hotkey section of the parameter file; Cancel changes nothing.

#include <QDialog>

class QDoubleSpinBox;
class QLabel;
class QPushButton;

class TSetHotKeyForm : public QDialog {
    Q_OBJECT
public:
    // `mode` 1..4 is the console mode, `editIndex` 1..8 the hotkey (HotKeyEditIndex).
    TSetHotKeyForm(int mode, int editIndex, QWidget* parent = nullptr);

    void ChangeLanguage(quint8 language);
    void ButtonOkClick();

    QDoubleSpinBox* iAnalogHot = nullptr;
    QLabel* LabelHot = nullptr;
    QLabel* LabelHotUnit = nullptr;
    QLabel* LabelHotNote = nullptr;   // why the value cannot be stored (above the maximum)
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonCancel = nullptr;

protected:
    void changeEvent(QEvent* event) override;

private:
    void FormCreate();
    void retranslate();
    void ShowLimitNote();

    // The largest value the field takes while typing (the maximum decides at OK).
    static constexpr double TypedCeiling = 999999.9999;

    int mode_;
    int editIndex_;
};
