// The AutoTest page in the main window against the simulated load: a finished run with
// its verdict and its rows in Test/<name>.db, the table surviving a restart, and the
// program closed in the middle of a run. With TAUREX_SCREENSHOT_DIR set, the finished run
// is also saved there as autotest_en.png and autotest_zh.png.
#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/AutoTestPage.h"
#include "autotest/TestTableModel.h"
#include "control/ConsoleFlags.h"
#include "shell/MainForm_unit.h"
#include "sim/LoadSimulator.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class AutoTestInMainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ResetConsoleFlags();
        ResetFeatureParaState();
        ASSERT_TRUE(folder.isValid());
        // Questions (closing during a run) are answered Yes.
        SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            shown << text;
            return kind == MessageKind::Confirmation ? MessageAnswer::Yes : MessageAnswer::Ok;
        });
        ASSERT_TRUE(sim.start());
        sim.setMeasuredOverride(23.9f, 2.0f);
    }
    void TearDown() override
    {
        form.reset();
        sim.stop();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
        ResetFeatureParaState();
    }
    // A fresh parameter file for the language, or (keep) the one the last run left.
    void StartProgram(int language, bool keepFile = false)
    {
        if (!keepFile) {
            QFile ini(folder.filePath(QStringLiteral("syscfg.ini")));
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ini.write(QStringLiteral("[SystemPara]\r\nCommPort=%1\r\nAutoDetectLanguage=0\r\nManualLanguage=%2\r\n")
                          .arg(sim.portPath()).arg(language).toUtf8());
        }
        form = std::make_unique<TMainForm>(folder.path());
        form->resize(1500, 950);
        form->show();
        form->SetPageControlShow(2);
        ASSERT_TRUE(DelayMsUntil([] { return CommOK && PollEnabled; }, 5000));
    }
    // Five steps: four pass, the CW step's power limits are set to fail.
    void EnterTable()
    {
        TestTableModel& model = form->AutoTest().Model();
        model.SetStepCount(5);
        const QStringList rows[] = {
            {"CC", "2.000", "C", "", "2.100", "1.900", "0.100"},
            {"CC", "2.000", "V", "", "24.000", "23.500", "0.100"},
            {"CR", "10.000", "R", "", "12.500", "11.500", "0.100"},
            {"CW", "40.000", "W", "", "40.000", "45.000", "0.100"},
            {"OFF", "0.000", "V", "", "30.000", "20.000", "0.100"},
        };
        for (int step = 1; step <= 5; ++step)
            for (int column = TestColMode; column <= TestColDelay; ++column)
                if (column != TestColActual)
                    model.SetCell(step, column, rows[step - 1][column - 1]);
    }
    bool RunToEnd()
    {
        form->AutoTest().Engine().ButtonTestRunClick();
        return DelayMsUntil([&] { return form->AutoTest().Engine().CurrentActivity() == AutoTestEngine::Activity::Idle; },
                            15000);
    }

    QTemporaryDir folder;
    LoadSimulator sim;
    std::unique_ptr<TMainForm> form;
    QStringList shown;
};

TEST_F(AutoTestInMainWindow, AFinishedRunShowsItsVerdictAndLeavesItsRowsInTheFile)
{
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        StartProgram(language);
        EnterTable();
        shown.clear();
        ASSERT_TRUE(RunToEnd());
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(language == 1 ? QStringLiteral("Fail the test!") : QStringLiteral("测试失败！")));
        TestTableModel& model = form->AutoTest().Model();
        EXPECT_EQ(model.Cell(1, TestColPass), QStringLiteral("Pass"));
        EXPECT_EQ(model.Cell(4, TestColPass), QStringLiteral("Fail"));
        EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().inputOn; }, 3000));   // the off command may still be on its way
        const QString folderPath = qEnvironmentVariable("TAUREX_SCREENSHOT_DIR");
        if (!folderPath.isEmpty()) {
            const QString name = language == 1 ? QStringLiteral("autotest_en.png") : QStringLiteral("autotest_zh.png");
            EXPECT_TRUE(form->grab().save(QDir(folderPath).filePath(name)));
        }
        form->close();
        form.reset();
        AppClosing = false;
    }
    // Two runs, five rows each, in the default file.
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("autotest_page_check"));
        db.setDatabaseName(folder.filePath(QStringLiteral("Test/GoNG.db")));
        ASSERT_TRUE(db.open());
        QSqlQuery query(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT DateTimeStr) FROM TestGoNG"), db);
        ASSERT_TRUE(query.next());
        rows = query.value(0).toInt();
        EXPECT_EQ(query.value(1).toInt(), 2);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("autotest_page_check"));
    EXPECT_EQ(rows, 10);
}

// A row that cannot run: the run is refused in the operator's language before a frame goes
// out, and the cell is marked. Saved as autotest_refused_en.png and autotest_refused_zh.png.
TEST_F(AutoTestInMainWindow, ARowThatCannotRunIsRefusedWithItsCellMarked)
{
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        StartProgram(language);
        EnterTable();
        form->AutoTest().Model().SetCell(3, TestColMode, QStringLiteral("XX"));
        shown.clear();
        sim.clearLog();
        form->AutoTest().Engine().ButtonTestRunClick();
        EXPECT_EQ(form->AutoTest().Engine().CurrentActivity(), AutoTestEngine::Activity::Idle);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(language == 1 ? QStringLiteral("Step 3 cannot run: its \"Test Mode\" cell holds \"XX\"")
                                                      : QStringLiteral("步骤 3 无法运行：“工作模式”单元格为“XX”")))
            << shown[0].toStdString();
        for (const SimRequest& request : sim.requests())
            EXPECT_NE(request.function, 0x10) << "a write reached the load";
        const QModelIndex cell = form->AutoTest().Model().index(2, TestColMode);
        EXPECT_TRUE(cell.data(Qt::BackgroundRole).isValid());
        const QString folderPath = qEnvironmentVariable("TAUREX_SCREENSHOT_DIR");
        if (!folderPath.isEmpty()) {
            const QString name = language == 1 ? QStringLiteral("autotest_refused_en.png") : QStringLiteral("autotest_refused_zh.png");
            EXPECT_TRUE(form->grab().save(QDir(folderPath).filePath(name)));
        }
        form->close();
        form.reset();
        AppClosing = false;
    }
}

TEST_F(AutoTestInMainWindow, TheTableSurvivesARestart)
{
    StartProgram(1);
    EnterTable();
    form->close();
    form.reset();
    ResetFeatureParaState();
    AppClosing = false;
    StartProgram(1, true);
    TestTableModel& model = form->AutoTest().Model();
    ASSERT_EQ(model.StepCount(), 5);
    EXPECT_EQ(model.Cell(3, TestColMode), QStringLiteral("CR"));
    EXPECT_EQ(model.Cell(4, TestColMax), QStringLiteral("40.000"));
}

TEST_F(AutoTestInMainWindow, ClosingMidRunLeavesTheInputOffAndThePanelInControl)
{
    StartProgram(1);
    EnterTable();
    form->AutoTest().Engine().ButtonTestRunClick();
    ASSERT_TRUE(DelayMsUntil([&] { return form->AutoTest().Engine().StepIndex() >= 3 && sim.state().inputOn; }, 5000));
    form->close();
    EXPECT_EQ(shown, QStringList{"A Go/NoGo test is running. Stop it and close?"}) << "asked once, nothing else";
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        return !log.isEmpty() && log.last().function == 0x05 && log.last().start == 0x0500;
    }, 3000));
    DelayMsUntil([] { return false; }, 300);   // anything still on its way would arrive now
    EXPECT_TRUE(DelayMsUntil([&] { return !sim.state().inputOn; }, 3000));   // the off command may still be on its way
    EXPECT_FALSE(sim.state().remote);
    EXPECT_EQ(sim.lastRequest().function, 0x05);   // panel control is the last word
}

} // namespace
