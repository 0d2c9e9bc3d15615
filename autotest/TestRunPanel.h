#pragma once
// The run controls of the test page (inside PanelTestRunMain): Run and Stop, single
// Step, Clear Result, Show Report, the database name, the repeat option and the scheme
// buttons. It shows what the engine is doing; the page connects the buttons.

#include "autotest/AutoTestEngine.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TestRunPanel : public QWidget {
    Q_OBJECT
public:
    explicit TestRunPanel(QWidget* parent = nullptr);

    // Enables and shows the controls for what the engine does (the window lock itself is
    // the page's).
    void ShowActivity(AutoTestEngine::Activity activity);
    void Retranslate();

    QWidget* PanelButtonTestRun;
    QPushButton* ButtonTestRun;
    QWidget* PanelButtonTestStop;
    QPushButton* ButtonTestStop;
    QPushButton* ButtonTestStep;
    QPushButton* ButtonTestClearRealValue;
    QPushButton* ButtonTestReportManage;
    QLabel* LabelTestDBName;
    QLineEdit* EditTestDBName;
    QCheckBox* CheckRadioBoxAutoTestRepeat;
    QPushButton* ButtonTestOpenTestTable;
    QPushButton* ButtonTestSaveTestTable;

protected:
    void changeEvent(QEvent* event) override;
};
