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

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <csignal>

namespace {

using namespace runnertest;

class GoNoGoJobTest : public RunnerFixture {
protected:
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

    // The same scheme run as the Go/NoGo page runs it; its writes from the run on. A
    // repeating scheme runs as the page repeats it and is stopped during the pass after
    // `repeatPasses`; the writes of those passes are given.
    QStringList RunInWindow(const QString& scheme, int repeatPasses = 0)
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
        // As the page sets it from the scheme.
        engine.SetAutoTestRepeat(TestPara.CheckAutoTestRepeat);
        int passes = 0;
        qsizetype writesOfPasses = -1;
        QObject::connect(&engine, &AutoTestEngine::repeatPassJudged, [&] {
            if (++passes == repeatPasses)
                writesOfPasses = Writes().size();
        });
        link.InitCommPara();
        EXPECT_TRUE(DelayMsUntil([] { return CommOK && bool(PollEnabled); }, 5000));
        sim.clearLog();
        engine.ButtonTestRunClick();
        if (engine.Repeat()) {
            // The operator presses Stop once the next pass has begun.
            EXPECT_TRUE(DelayMsUntil([&] { return writesOfPasses >= 0 && Writes().size() > writesOfPasses; }, 60000));
            engine.ButtonTestStopClick();
        }
        EXPECT_TRUE(DelayMsUntil([&] { return engine.CurrentActivity() == AutoTestEngine::Activity::Idle; }, 30000));
        QStringList writes = Writes();
        if (engine.Repeat())
            writes = writes.mid(0, writesOfPasses);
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
    // The failed step with what was measured and its limits, and the verdict once: in the
    // summary line, not again in the page's box.
    const QStringList told = stderrText.split(QLatin1Char('\n'), Qt::SkipEmptyParts).filter(QStringLiteral("taurex-run: "));
    const QStringList failedLines = told.filter(QStringLiteral("taurex-run: step 2 failed: V = "));
    ASSERT_EQ(failedLines.size(), 1) << stderrText.toStdString();
    EXPECT_TRUE(failedLines[0].endsWith(QStringLiteral(", limits 0 … 0.001"))) << failedLines[0].toStdString();
    EXPECT_EQ(told.filter(QStringLiteral("gonogo failed: 3 steps, failed: 2, rows in Test/GoNG.db")).size(), 1)
        << stderrText.toStdString();
    EXPECT_EQ(told.size(), 2) << stderrText.toStdString();
    // The scheme's own result name, as the window uses it.
    EXPECT_EQ(StoredVerdicts(QStringLiteral("GoNG")), (QStringList{"Pass", "Fail", "Pass"}));
    const QJsonObject summary = LastJson();
    EXPECT_EQ(summary.value(QStringLiteral("result")).toString(), QStringLiteral("failed"));
    EXPECT_EQ(summary.value(QStringLiteral("failed_steps")).toVariant().toList(), QVariantList{2});
    const QJsonObject detail = summary.value(QStringLiteral("failed")).toArray().at(0).toObject();
    EXPECT_EQ(detail.value(QStringLiteral("step")).toInt(), 2);
    EXPECT_EQ(detail.value(QStringLiteral("item")).toString(), QStringLiteral("V"));
    EXPECT_GT(detail.value(QStringLiteral("value")).toDouble(), 0.001);
    EXPECT_EQ(detail.value(QStringLiteral("max")).toDouble(), 0.001);
    // Readings on the JSON lines while it runs, as for the other jobs.
    EXPECT_TRUE(stdoutText.contains(QStringLiteral("\"type\":\"reading\""))) << stdoutText.toStdString();
    EXPECT_FALSE(sim.state().inputOn);
    // --quiet: the exit code and the JSON lines tell the verdict, stderr says nothing.
    EXPECT_EQ(Run({QStringLiteral("gonogo"), scheme, QStringLiteral("--quiet")}), RunnerExit::Failed);
    EXPECT_TRUE(stderrText.isEmpty()) << stderrText.toStdString();
}

// A result name that looks like a path or a resource still names a file in Test/, and the
// summary names that file.
TEST_F(GoNoGoJobTest, AnyResultNameStoresInsideTheTestFolder)
{
    const QString scheme = WriteScheme(QStringLiteral("ok.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.2"}});
    ASSERT_TRUE(IniFile(scheme).WriteString(QStringLiteral("TestPara"), QStringLiteral("TestDBName"), QStringLiteral(":colon")));
    runner.setWorkingDirectory(dir.path());
    EXPECT_EQ(Run({QStringLiteral("gonogo"), scheme, QStringLiteral("--json")}), RunnerExit::Done) << stderrText.toStdString();
    EXPECT_EQ(StoredVerdicts(QStringLiteral("_colon")), QStringList{"Pass"});
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral(":colon.db"))));
    EXPECT_EQ(LastJson().value(QStringLiteral("database")).toString(), QStringLiteral("Test/_colon.db"));
    EXPECT_TRUE(stderrText.contains(QStringLiteral("rows in Test/_colon.db"))) << stderrText.toStdString();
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
    ExpectInputOffThenHandedBack();
    EXPECT_FALSE(Writes().contains(QStringLiteral("FLOAT 0A01 3")));
}

TEST_F(GoNoGoJobTest, BadSchemeSendsNothing)
{
    const QString list = WriteJob(QStringLiteral("list.Par"), ModeCC, {{"1", "0.2"}});
    const QString once = WriteScheme(QStringLiteral("once.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.3"}});
    const struct {
        QStringList arguments;
        const char* why;
    } cases[] = {
        {{QStringLiteral("gonogo")}, "no scheme"},
        {{QStringLiteral("gonogo"), list}, "a file without a test table"},
        {{QStringLiteral("gonogo"), dir.filePath(QStringLiteral("none.Gng"))}, "missing"},
        {{QStringLiteral("gonogo"), list, QStringLiteral("--db"), QStringLiteral("../x")}, "a path as name"},
        {{QStringLiteral("gonogo"), once, QStringLiteral("--loop"), QStringLiteral("2")}, "--loop for a scheme without repeat"},
        {{QStringLiteral("gonogo"), once, QStringLiteral("--mode"), QStringLiteral("CC")}, "a LIST option"},
    };
    for (const auto& c : cases) {
        sim.clearLog();
        EXPECT_EQ(Run(c.arguments), RunnerExit::BadCommandLine) << c.why;
        EXPECT_EQ(sim.requestCount(), 0) << c.why;
    }
}

// A scheme with a row that cannot run is refused before the load is even connected,
// naming the row and the cell; it used to run (an empty mode as CV 0 V, "abc" as 0) and pass.
TEST_F(GoNoGoJobTest, SchemeWithARowThatCannotRunIsRefused)
{
    const struct {
        SchemeRow row;
        const char* says;
    } cases[] = {
        {{"", "", "", "", "", ""}, "Step 2 cannot run: its \"Test Mode\" cell is empty."},
        {{"XX", "1.000", "V", "1000", "0", "0.3"}, "Step 2 cannot run: its \"Test Mode\" cell holds \"XX\""},
        {{"CC", "abc", "V", "1000", "0", "0.3"}, "Step 2 cannot run: its \"Set Value\" cell holds \"abc\""},
        {{"CV", "nan", "V", "1000", "0", "0.3"}, "Step 2 cannot run: its \"Set Value\" cell holds \"nan\""},
        {{"CC", "inf", "V", "1000", "0", "0.3"}, "Step 2 cannot run: its \"Set Value\" cell holds \"inf\""},
    };
    for (const auto& c : cases) {
        const QString scheme =
            WriteScheme(QStringLiteral("rows.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.3"}, c.row});
        sim.clearLog();
        EXPECT_EQ(Run({QStringLiteral("gonogo"), scheme, QStringLiteral("--json")}), RunnerExit::BadCommandLine) << c.says;
        EXPECT_EQ(sim.requestCount(), 0) << c.says;
        EXPECT_TRUE(stderrText.contains(QString::fromUtf8(c.says))) << stderrText.toStdString();
        EXPECT_EQ(LastJson().value(QStringLiteral("result")).toString(), QStringLiteral("refused")) << c.says;
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Test/GoNG.db")))) << c.says;
    }
}

// A scheme saved with the page's repeat option: pass after pass with the page's frames,
// each pass judged, nothing stored; --loop N ends it after N passes as the page's Stop does.
TEST_F(GoNoGoJobTest, RepeatingSchemeRunsThePagesPassesAndStoresNothing)
{
    const QString scheme = WriteScheme(QStringLiteral("cycle.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.3"},
                                                                    {"CV", "5.000", "C", "1000", "0", "0.3"}},
                                       true);
    const QStringList window = RunInWindow(scheme, 2);
    ASSERT_FALSE(window.isEmpty());

    ResetFeatureTestState(dir);
    sim.clearLog();
    EXPECT_EQ(Run({QStringLiteral("gonogo"), scheme, QStringLiteral("--loop"), QStringLiteral("2"), QStringLiteral("--json")}),
              RunnerExit::Done)
        << stderrText.toStdString();
    // The two passes exactly as the page sent them, then the input off and the hand-back.
    const QStringList writes = Writes();
    qsizetype start = -1;
    for (qsizetype i = 0; i + window.size() < writes.size(); ++i)
        if (writes.mid(i, window.size()) == window && writes[i + window.size()] == QLatin1String("CMD 43")) {
            start = i;
            break;
        }
    ASSERT_GE(start, 0) << "runner: " << writes.join(QLatin1Char('|')).toStdString()
                        << "\npage: " << window.join(QLatin1Char('|')).toStdString();
    const QStringList after = writes.mid(start + window.size());
    EXPECT_LE(after.size(), 5) << after.join(QLatin1Char('|')).toStdString();   // no third pass
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
    EXPECT_FALSE(sim.state().inputOn);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Test/GoNG.db"))));
    const QJsonObject summary = LastJson();
    EXPECT_EQ(summary.value(QStringLiteral("passes")).toInt(), 2);
    EXPECT_TRUE(summary.value(QStringLiteral("failed_passes")).toArray().isEmpty());
}

TEST_F(GoNoGoJobTest, RepeatingSchemeGivesCodeOneWhenAnyPassFailed)
{
    const struct {
        const char* loops;
        const char* limit;   // maximum of step 2
        int code;
        int failedPasses;
    } cases[] = {
        {"1", "1000", RunnerExit::Done, 0},
        {"3", "0.001", RunnerExit::Failed, 3},
    };
    for (const auto& c : cases) {
        const QString scheme = WriteScheme(QStringLiteral("cycle.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.2"},
                                                                        {"CC", "1.000", "V", c.limit, "0", "0.2"}},
                                           true);
        EXPECT_EQ(Run({QStringLiteral("gonogo"), scheme, QStringLiteral("--loop"), QString::fromLatin1(c.loops),
                       QStringLiteral("--json")}),
                  c.code)
            << c.loops << stderrText.toStdString();
        const QJsonObject summary = LastJson();
        EXPECT_EQ(summary.value(QStringLiteral("passes")).toInt(), QByteArray(c.loops).toInt()) << c.loops;
        const QJsonArray failed = summary.value(QStringLiteral("failed_passes")).toArray();
        ASSERT_EQ(failed.size(), c.failedPasses) << c.loops;
        for (int pass = 0; pass < failed.size(); ++pass) {
            EXPECT_EQ(failed[pass].toObject().value(QStringLiteral("pass")).toInt(), pass + 1);
            EXPECT_EQ(failed[pass].toObject().value(QStringLiteral("failed_steps")).toVariant().toList(), QVariantList{2});
        }
        if (c.failedPasses > 0) {
            EXPECT_TRUE(stderrText.contains(QStringLiteral("3 passes, 3 failed"))) << stderrText.toStdString();
        }
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Test/GoNG.db")))) << c.loops;
        EXPECT_FALSE(sim.state().inputOn) << c.loops;
    }
}

TEST_F(GoNoGoJobTest, RepeatingSchemeWithoutLoopRunsUntilStopped)
{
    const QString scheme = WriteScheme(QStringLiteral("cycle.Gng"), {{"CC", "1.000", "V", "1000", "0", "0.2"}}, true);
    Start({QStringLiteral("gonogo"), scheme, QStringLiteral("--json")});
    // Row 1 goes out twice at the start of a run and once more per pass after the first.
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        return simwire::Writes(log).count(QStringLiteral("FLOAT 0A01 1")) >= 4;
    }, 20000)) << Writes().join(QLatin1Char('|')).toStdString();
    ::kill(pid_t(runner.processId()), SIGTERM);
    ASSERT_TRUE(runner.waitForFinished(10000));
    EXPECT_EQ(runner.exitCode(), RunnerExit::Interrupted);
    stdoutText = QString::fromUtf8(runner.readAllStandardOutput());
    EXPECT_GE(LastJson().value(QStringLiteral("passes")).toInt(), 2) << stdoutText.toStdString();
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
    EXPECT_FALSE(sim.state().inputOn);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Test/GoNG.db"))));
}

} // namespace
