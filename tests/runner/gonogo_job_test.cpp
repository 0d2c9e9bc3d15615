// The `gonogo` job against the simulated load: the Go/NoGo page's frames and stored rows
// for the same scheme, the verdict as the exit code, a result file that cannot be written,
// and the hand-back (input off, then remote off) on SIGTERM.
#include "runner/RunnerCommandLine.h"
#include "tests/runner/RunnerTestSupport.h"

#include "app/Waits.h"
#include "autotest/AutoTestConsole.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/TestSchemeFile.h"
#include "autotest/TestTableModel.h"
#include "autotest/TestTableRules.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "link/LoadLink.h"
#include "tests/support/RecordingHost.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>

namespace {

using namespace runnertest;

struct Row {
    const char* mode;
    const char* set;
    const char* item;
    const char* max;
    const char* min;
    const char* delay;
};

class GoNoGoJobTest : public RunnerFixture {
protected:
    // A scheme as the Go/NoGo page saves it.
    QString WriteScheme(const QString& name, const std::vector<Row>& rows)
    {
        TestParaStru para;
        para.TestStepTotalIndex = int(rows.size()) - 1;
        for (int i = 0; i < int(rows.size()); ++i) {
            auto& cell = para.Rows[i].Cell;
            cell[TestColMode] = QString::fromLatin1(rows[i].mode);
            cell[TestColSet] = QString::fromLatin1(rows[i].set);
            cell[TestColItem] = QString::fromLatin1(rows[i].item);
            cell[TestColMax] = QString::fromLatin1(rows[i].max);
            cell[TestColMin] = QString::fromLatin1(rows[i].min);
            cell[TestColDelay] = QString::fromLatin1(rows[i].delay);
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteTestScheme(path, para));
        return path;
    }

    // (pass text) of every row stored in Test/<name>.db beside the runner, oldest first.
    QStringList StoredVerdicts(const QString& name)
    {
        QStringList verdicts;
        const QString file = dir.filePath(QStringLiteral("Test/%1.db").arg(name));
        if (!QFile::exists(file))
            return verdicts;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("runner_check"));
            db.setDatabaseName(file);
            EXPECT_TRUE(db.open());
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(QStringLiteral("SELECT * FROM TestGoNG")));
            while (query.next())
                verdicts << query.value(QStringLiteral("Pass")).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("runner_check"));
        return verdicts;
    }

    // The same scheme run as the Go/NoGo page runs it; its writes from the run on.
    QStringList RunInWindow(const QString& scheme)
    {
        IniPath = dir.filePath(QStringLiteral("window.ini"));
        SystemPara.CommPort = sim.portPath();
        ReadTestScheme(scheme, TestPara);
        LoadLink link;
        ConsoleView view;
        ConsoleController console(link, view);
        ConsoleForAutoTest consoleAdapter(console);
        TestTableModel model;
        model.SetStepCount(TestPara.TestStepTotalIndex + 1);
        model.LoadStoredColumns(TestPara);
        testsupport::RecordingHost host;
        ResultStoreSink sink(dir.filePath(QStringLiteral("window")));
        AutoTestEngine engine(link, model, consoleAdapter, &host, &sink);
        link.InitCommPara();
        EXPECT_TRUE(DelayMsUntil([] { return CommOK && bool(PollEnabled); }, 5000));
        sim.clearLog();
        engine.ButtonTestRunClick();
        EXPECT_TRUE(DelayMsUntil([&] { return engine.CurrentActivity() == AutoTestEngine::Activity::Idle; }, 30000));
        const QStringList writes = Writes();
        AppClosing = true;
        PollEnabled = false;
        {
            LoadLink::ShutdownFrames own(link);
            link.SendLoadSetRemoteState(false, 200);
        }
        // Waits return at once while closing: the frame is only known to be out once the
        // load has it.
        EXPECT_TRUE(sim.waitFor([](const QList<SimRequest>& log) { return !log.isEmpty() && IsRemoteOff(log.last()); }, 2000));
        ResetSharedState();
        ResetFeatureParaState();
        return writes;
    }

    // The last `count` writes the load received.
    QStringList LastWrites(int count)
    {
        const QStringList writes = Writes();
        return writes.mid(std::max<qsizetype>(0, writes.size() - count));
    }
};

TEST_F(GoNoGoJobTest, PassingSchemeStoresItsRowsWithTheWindowsFrames)
{
    const QString scheme = WriteScheme(QStringLiteral("ok.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.3"},
                                                                 {"CV", "5.000", "C", "1000", "0", "0.3"},
                                                                 {"OFF", "0", "V", "1000", "0", "0.3"}});
    const QStringList window = RunInWindow(scheme);
    ASSERT_FALSE(window.isEmpty());

    ResetFeatureTestState(dir);
    sim.clearLog();
    EXPECT_EQ(Run({QStringLiteral("gonogo"), scheme, QStringLiteral("--db"), QStringLiteral("Line7")}), RunnerExit::Done)
        << stderrText.toStdString();
    QStringList expected = window;
    expected << QStringLiteral("COIL 0500 OFF");
    // The start-up before it is the program's own (compared in the LIST job's test).
    EXPECT_EQ(LastWrites(int(expected.size())), expected);
    EXPECT_EQ(StoredVerdicts(QStringLiteral("Line7")), (QStringList{"Pass", "Pass", "Pass"}));
    EXPECT_FALSE(sim.state().inputOn);
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
}

TEST_F(GoNoGoJobTest, FailedStepsGiveCodeOneAndAreListed)
{
    const QString scheme = WriteScheme(QStringLiteral("bad.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.3"},
                                                                  {"CC", "1.000", "V", "0.001", "0", "0.3"},
                                                                  {"CC", "1.000", "C", "1000", "0", "0.3"}});
    EXPECT_EQ(Run({QStringLiteral("gonogo"), scheme, QStringLiteral("--json")}), RunnerExit::Failed)
        << stderrText.toStdString();
    EXPECT_TRUE(stderrText.contains(QStringLiteral("step 2 of 3 failed"))) << stderrText.toStdString();
    // The scheme's own result name, as the window uses it.
    EXPECT_EQ(StoredVerdicts(QStringLiteral("GoNG")), (QStringList{"Pass", "Fail", "Pass"}));
    const QStringList lines = stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const QJsonObject summary = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    EXPECT_EQ(summary.value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(summary.value(QStringLiteral("failed_steps")).toVariant().toList(), QVariantList{2});
    EXPECT_FALSE(sim.state().inputOn);
}

TEST_F(GoNoGoJobTest, ResultsThatCannotBeStoredGiveCodeFive)
{
    const QString scheme = WriteScheme(QStringLiteral("ok.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.3"}});
    // A file where the result folder must go.
    QFile blocker(dir.filePath(QStringLiteral("Test")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(Run({QStringLiteral("gonogo"), scheme}), RunnerExit::NotStored) << stderrText.toStdString();
    EXPECT_FALSE(sim.state().inputOn);
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
}

TEST_F(GoNoGoJobTest, SigtermSwitchesTheInputOffThenHandsBack)
{
    const QString scheme = WriteScheme(QStringLiteral("slow.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.3"},
                                                                   {"CC", "2.000", "V", "1000", "0", "30"},
                                                                   {"CC", "3.000", "V", "1000", "0", "30"}});
    Start({QStringLiteral("gonogo"), scheme});
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        return simwire::Writes(log).contains(QStringLiteral("FLOAT 0A01 2"));
    }, 10000)) << Writes().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(sim.state().inputOn);
    ::kill(pid_t(runner.processId()), SIGTERM);
    ASSERT_TRUE(runner.waitForFinished(10000));
    EXPECT_EQ(runner.exitCode(), RunnerExit::Interrupted);
    const QStringList writes = Writes();
    ASSERT_GE(writes.size(), 2);
    EXPECT_EQ(writes[writes.size() - 2], QStringLiteral("CMD 43")) << writes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
    EXPECT_FALSE(sim.state().inputOn);
    EXPECT_FALSE(sim.state().remote);
    EXPECT_FALSE(writes.contains(QStringLiteral("FLOAT 0A01 3")));
}

TEST_F(GoNoGoJobTest, BadSchemeSendsNothing)
{
    const QString list = WriteJob(QStringLiteral("list.Par"), ModeCC, {{"1", "0.2"}});
    const struct {
        QStringList arguments;
        const char* why;
    } cases[] = {
        {{QStringLiteral("gonogo")}, "no scheme"},
        {{QStringLiteral("gonogo"), list}, "a file without a test table"},
        {{QStringLiteral("gonogo"), dir.filePath(QStringLiteral("none.Gng"))}, "missing"},
        {{QStringLiteral("gonogo"), list, QStringLiteral("--db"), QStringLiteral("../x")}, "a path as name"},
        {{QStringLiteral("gonogo"), list, QStringLiteral("--loop"), QStringLiteral("2")}, "a LIST option"},
    };
    for (const auto& c : cases) {
        sim.clearLog();
        EXPECT_EQ(Run(c.arguments), RunnerExit::BadCommandLine) << c.why;
        EXPECT_EQ(sim.requestCount(), 0) << c.why;
    }
}

} // namespace
