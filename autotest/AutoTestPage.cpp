/*
 * Builds the AutoTest page: it creates the table model, the console adapter, the run engine and
 * the editor and run panels, puts the panels into the main window's two panels and wires buttons,
 * grid selection and engine signals together. Data flows both ways between the controls and the
 * TestPara record in memory. Every editor, model or field change goes through SyncToPara into
 * TestPara. ShowTestPara pushes the record into the controls, with showing_ set so the half-filled
 * controls are not written back. Scheme files are read into TestPara and then shown; saving syncs
 * TestPara first and then writes it. The engine's activity decides how the form is locked.
 */
#include "autotest/AutoTestPage.h"

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "autotest/TestTableLook.h"
#include "app/PickedFile.h"
#include "app/RecentFiles.h"
#include "autotest/AutoTestConsole.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/TestEditorPanel.h"
#include "autotest/TestGridView.h"
#include "autotest/TestResultSink.h"
#include "autotest/TestRunPanel.h"
#include "autotest/TestSchemeFile.h"
#include "autotest/TestTableModel.h"
#include "control/FeatureHost.h"
#include "results/QueryAutoTestForm_Unit.h"
#include "ui/RecentFilesMenu.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace {
// Key under which the recent scheme paths are read from and added to the ini file.
const QString RecentSchemes = QStringLiteral("Scheme");

// Gives `panel` a margin-less vertical layout that holds only `content`, so the content fills the
// whole panel.
void FillPanel(QWidget* panel, QWidget* content)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

// Shared by the open and save dialogs; the save path gets ".Gng" appended when the chosen name has
// no suffix.
QString SchemeFilter()
{
    return QStringLiteral("Param files (*.Gng)");
}
} // namespace

// Members start in header order, so sink_ (the given sink, or a result store in the program
// folder) and console_ exist before the engine is handed sink_.get() and *console_.
AutoTestPage::AutoTestPage(LoadLink& link, ConsoleController& console, FeatureHost& host, QWidget* panelTestSetMain,
                           QWidget* panelTestRunMain, const QString& programFolder,
                           std::unique_ptr<TestResultSink> sink, QObject* parent)
    : QObject(parent)
    , host_(host)
    , programFolder_(programFolder)
    , sink_(sink ? std::move(sink) : std::make_unique<ResultStoreSink>(programFolder))
    , panelTestSetMain_(panelTestSetMain)
    , panelTestRunMain_(panelTestRunMain)
    , model_(new TestTableLookModel(this))
    , console_(std::make_unique<ConsoleForAutoTest>(console))
    , engine_(new AutoTestEngine(link, *model_, *console_, &host, sink_.get(), this))
    , editor_(new TestEditorPanel(*model_, panelTestSetMain))
    , run_(new TestRunPanel(panelTestRunMain))
{
    FillPanel(panelTestSetMain, editor_);
    FillPanel(panelTestRunMain, run_);

    // These four connections keep TestPara a mirror of the screen after any field edit, cell edit,
    // or row insertion or removal.
    connect(editor_, &TestEditorPanel::changed, this, &AutoTestPage::SyncToPara);
    connect(model_, &QAbstractItemModel::dataChanged, this, &AutoTestPage::SyncToPara);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &AutoTestPage::SyncToPara);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &AutoTestPage::SyncToPara);

    TestGridView* grid = editor_->AdvStringGridTest;
    // Grid rows are 0-based and steps 1-based (row 0 is step 1); the operator's clicks move the
    // engine's step only while idle, and during a step or run the engine moves the grid through
    // stepSelected.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid() && engine_->CurrentActivity() == AutoTestEngine::Activity::Idle)
            engine_->SetSelectedStep(current.row() + 1);
    });
    connect(engine_, &AutoTestEngine::stepSelected, grid, &TestGridView::SelectStep);
    // A cell that keeps the table from running is marked and made current before the
    // message about it shows.
    connect(engine_, &AutoTestEngine::cellRefused, this, [this, grid](int step, int column) {
        // The cast holds because model_ is always created as a TestTableLookModel in the
        // constructor.
        static_cast<TestTableLookModel*>(model_)->MarkRefusedCell(step, column);
        // Current but not selected, so that the selection's colour does not hide the mark.
        const QModelIndex cell = model_->index(step - 1, column);
        grid->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::Clear);
        grid->scrollTo(cell);
    });
    connect(engine_, &AutoTestEngine::activityChanged, this, &AutoTestPage::ShowActivity);

    connect(run_->ButtonTestRun, &QPushButton::clicked, engine_, &AutoTestEngine::ButtonTestRunClick);
    connect(run_->ButtonTestStop, &QPushButton::clicked, engine_, &AutoTestEngine::ButtonTestStopClick);
    connect(run_->ButtonTestStep, &QPushButton::clicked, engine_, &AutoTestEngine::ButtonTestStepClick);
    connect(run_->ButtonTestClearRealValue, &QPushButton::clicked, engine_, &AutoTestEngine::ButtonTestClearRealValueClick);
    connect(run_->ButtonTestReportManage, &QPushButton::clicked, this, &AutoTestPage::ButtonTestReportManageClick);
    connect(run_->ButtonTestOpenTestTable, &QPushButton::clicked, this, &AutoTestPage::ButtonTestOpenTestTableClick);
    // Picking a recent entry opens it the same way as the dialog, with error messages shown to the
    // operator.
    AttachRecentFilesMenu(
        run_->ButtonTestOpenTestTable, [] { return ReadRecentFiles(IniPath, RecentSchemes); },
        [this](const QString& path) { OpenSchemeFrom(path); });
    connect(run_->ButtonTestSaveTestTable, &QPushButton::clicked, this, &AutoTestPage::ButtonTestSaveTestTableClick);
    // On leaving the field, the text is rewritten only when cleaning changed it; that setText
    // fires textChanged, which stores the cleaned name again.
    connect(run_->EditTestDBName, &QLineEdit::editingFinished, this, &AutoTestPage::EditTestDBNameExit);
    connect(run_->EditTestDBName, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The run stores under the cleaned name even when the field still has the focus.
        engine_->SetDatabaseName(CleanDatabaseName(text));
        SyncToPara();
    });
    connect(run_->CheckRadioBoxAutoTestRepeat, &QCheckBox::toggled, this, &AutoTestPage::CheckRadioBoxAutoTestRepeatClick);
    // Fills the controls from whatever TestPara already holds when the page is built.
    ShowTestPara();
}

AutoTestPage::~AutoTestPage()
{
    // The engine uses the console adapter and the sink: it goes first.
    delete engine_;
}

void AutoTestPage::ShowTestPara()
{
    showing_ = true;
    // Works on a copy, so the values being shown stay fixed while the controls are set.
    const auto para = std::make_unique<TestParaStru>(TestPara);
    editor_->LoadFromPara(*para);
    run_->EditTestDBName->setText(para->TestDBName);
    run_->CheckRadioBoxAutoTestRepeat->setChecked(para->CheckAutoTestRepeat);
    engine_->SetAutoTestRepeat(para->CheckAutoTestRepeat);
    engine_->SetDatabaseName(CleanDatabaseName(para->TestDBName));
    // A newly shown table starts with step 1 selected.
    engine_->SetSelectedStep(1);
    showing_ = false;
    // Once showing_ is cleared, one sync writes back what the controls now hold, including indices
    // the editor clamped.
    SyncToPara();
}

void AutoTestPage::SyncToPara()
{
    // Skipped while ShowTestPara fills the controls, so a half-loaded screen never overwrites the
    // record being shown.
    if (showing_)
        return;
    editor_->StoreIntoPara(TestPara);
    model_->StoreInto(TestPara);
    TestPara.TestDBName = run_->EditTestDBName->text();
    // The repeat flag is taken from the engine, which the check box handler and ShowTestPara keep
    // in line with the box.
    TestPara.CheckAutoTestRepeat = engine_->Repeat();
}

void AutoTestPage::RefreshEditorLists()
{
    // Rerunning both handlers refreshes the units and maxima of the value fields from the current
    // knob limits.
    editor_->bsComboBoxTestStepModeChange();
    editor_->bsComboBoxTestStepTypeChange();
}

void AutoTestPage::ChangeLanguage(quint8 language)
{
    editor_->Retranslate();
    run_->Retranslate();
    model_->Retranslate();
    editor_->AdvStringGridTest->Retranslate(language);
}

void AutoTestPage::ShowActivity()
{
    const AutoTestEngine::Activity activity = engine_->CurrentActivity();
    run_->ShowActivity(activity);
    // Idle calls LockFormControls(true); every other activity calls it with false and passes the
    // run panel.
    if (activity == AutoTestEngine::Activity::Idle)
        host_.LockFormControls(true);
    else
        host_.LockFormControls(false, {panelTestRunMain_});
}

void AutoTestPage::StopForClose()
{
    engine_->StopForClose();
}

void AutoTestPage::EditTestDBNameExit()
{
    const QString cleaned = CleanDatabaseName(run_->EditTestDBName->text());
    if (run_->EditTestDBName->text() != cleaned)
        run_->EditTestDBName->setText(cleaned);
}

void AutoTestPage::CheckRadioBoxAutoTestRepeatClick()
{
    engine_->SetAutoTestRepeat(run_->CheckRadioBoxAutoTestRepeat->isChecked());
    SyncToPara();
}

void AutoTestPage::ButtonTestOpenTestTableClick()
{
    const QString file = QFileDialog::getOpenFileName(
        panelTestRunMain_->window(),
        UILanguage == 0 ? QStringLiteral("打开自动测试方案文件") : QStringLiteral("Open Auto Test Scheme File"),
        QCoreApplication::applicationDirPath(), SchemeFilter());
    if (!file.isEmpty())
        OpenSchemeFrom(file);
}

void AutoTestPage::ButtonTestSaveTestTableClick()
{
    QString file = QFileDialog::getSaveFileName(
        panelTestRunMain_->window(),
        UILanguage == 0 ? QStringLiteral("自动测试方案另存为") : QStringLiteral("Save Auto Test Scheme As"),
        QCoreApplication::applicationDirPath(), SchemeFilter());
    if (file.isEmpty())
        return;
    // "plan" becomes "plan.Gng"; a name that already has a suffix, such as "plan.txt", is kept as
    // typed.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".Gng");
    SaveSchemeTo(file);
}

bool AutoTestPage::OpenSchemeFrom(const QString& path, bool tellOperator)
{
    // A scheme that cannot be read leaves the table on show (and so what shutdown
    // writes) as it is, and the operator learns why.
    const PickedFileProblem problem = CheckPickedFile(path, IniFile::MaxFileBytes);
    // The file is checked first, including against IniFile::MaxFileBytes, and then parsed. Either
    // failure returns false, with a message only when tellOperator is true.
    if (problem != PickedFileProblem::None) {
        if (tellOperator)
            ShowMessage(MessageKind::Error, PickedFileProblemText(problem, path, UILanguage));
        return false;
    }
    if (!ReadTestScheme(path, TestPara)) {
        if (tellOperator)
            ShowMessage(MessageKind::Error, PickedFileProblemText(PickedFileProblem::Unreadable, path, UILanguage));
        return false;
    }
    // Only a successful read is shown and added to the recent list.
    ShowTestPara();
    AddRecentFile(IniPath, RecentSchemes, path);
    return true;
}

bool AutoTestPage::SaveSchemeTo(const QString& path)
{
    // Syncs first so the file holds exactly what is on screen; the recent list is updated only
    // when the write succeeds.
    SyncToPara();
    if (WriteTestScheme(path, TestPara)) {
        AddRecentFile(IniPath, RecentSchemes, path);
        return true;
    }
    ShowMessage(MessageKind::Error, UILanguage == 0 ? QStringLiteral("无法保存方案文件：%1").arg(path)
                                                    : QStringLiteral("The scheme could not be saved to %1").arg(path));
    return false;
}

void AutoTestPage::ButtonTestReportManageClick()
{
    // Opens the auto-test result query on the program folder, parented to the run panel's window.
    ResultQueryForm::ShowModal(ResultKind::AutoTest, programFolder_, panelTestRunMain_->window());
}
