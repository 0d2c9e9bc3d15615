#pragma once
// The AutoTest page: the table editor in PanelTestSetMain and the run controls in
// PanelTestRunMain, bound to the table model, the run engine and the TestPara section in
// memory (kept up to date at every change, so that the shutdown and a configuration save
// write what is on screen).

#include <QObject>
#include <QString>
#include <memory>

class AutoTestConsole;
class AutoTestEngine;
class ConsoleController;
class FeatureHost;
class LoadLink;
class QWidget;
class TestEditorPanel;
class TestResultSink;
class TestRunPanel;
class TestTableModel;

class AutoTestPage : public QObject {
    Q_OBJECT
public:
    // Fills the two (empty) panels of the main window. Results go to the result files of
    // the program folder, or to `sink` when one is given (the page keeps it).
    AutoTestPage(LoadLink& link, ConsoleController& console, FeatureHost& host, QWidget* panelTestSetMain,
                 QWidget* panelTestRunMain, const QString& programFolder,
                 std::unique_ptr<TestResultSink> sink = nullptr, QObject* parent = nullptr);
    ~AutoTestPage() override;

    TestTableModel& Model() { return *model_; }
    AutoTestEngine& Engine() { return *engine_; }
    TestEditorPanel& Editor() { return *editor_; }
    TestRunPanel& RunPanel() { return *run_; }

    // The section was read (start-up, configuration opened): show it.
    void ShowTestPara();
    // The console changed mode or limits: the editor's units and bounds follow.
    void RefreshEditorLists();
    void ChangeLanguage(quint8 language);
    // The program closes: a run or step ends with the input off.
    void StopForClose();

    void ButtonTestOpenTestTableClick();
    void ButtonTestSaveTestTableClick();
    // The scheme routines without dialogs (the dialogs call these).
    // A scheme that cannot be read changes nothing; the operator is told why unless
    // `tellOperator` is false (a remote script's load: the script is told).
    bool OpenSchemeFrom(const QString& path, bool tellOperator = true);
    bool SaveSchemeTo(const QString& path);
    void EditTestDBNameExit();
    void CheckRadioBoxAutoTestRepeatClick();
    // Opens the query window of the Go/NoGo results modally.
    void ButtonTestReportManageClick();

private:
    void SyncToPara();
    void ShowActivity();

    FeatureHost& host_;
    QString programFolder_;
    std::unique_ptr<TestResultSink> sink_;
    QWidget* panelTestSetMain_;
    QWidget* panelTestRunMain_;
    TestTableModel* model_;
    std::unique_ptr<AutoTestConsole> console_;
    AutoTestEngine* engine_;
    TestEditorPanel* editor_;
    TestRunPanel* run_;
    bool showing_ = false;   // ShowTestPara is filling the controls
};
