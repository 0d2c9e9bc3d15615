// The `list` job against the simulated load: the frames it sends are the Program page's
// frames for the same file, the exit codes of each way out, the hand-back on SIGTERM,
// files from other systems, and the JSON lines.
#include "runner/RunnerCommandLine.h"
#include "runner/RunnerProgress.h"
#include "tests/runner/RunnerTestSupport.h"

#include "app/ConfigurationFile.h"
#include "app/SystemParaFile.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"
#include "program/ProgramEditor.h"
#include "program/ProgramModeHandOver.h"
#include "program/ProgramRunEngine.h"
#include "tests/support/RecordingHost.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSerialPort>
#include <csignal>
#include <cstdio>
#include <thread>

namespace {

using namespace runnertest;

// Fixture for the list job. RunInWindow replays the main window's path for the same file, so that
// its frames can be compared with the runner's.
class ListJobTest : public RunnerFixture {
protected:
    // The same file run as the main window runs it: the console on the link, the
    // program editor following the console's mode, the Program page's engine, a
    // continuous run. Gives the writes of the start-up and of the run.
    std::pair<QStringList, QStringList> RunInWindow(const QString& job, int mode)
    {
        // The job is copied to window.ini and IniPath is set to the copy, so the window path reads
        // the copy and not the job file itself.
        IniPath = dir.filePath(QStringLiteral("window.ini"));
        EXPECT_TRUE(CopyFileReplacing(job, IniPath));
        const IniFile file(IniPath);
        ReadSysDecimalPara(file);
        ReadAllParaSections(file);
        // The port from the copied file is replaced by the simulated load's port after the
        // sections are read, so the read cannot undo it.
        SystemPara.CommPort = sim.portPath();
        LoadLink link;
        ConsoleView view;
        ConsoleController console(link, view);
        ProgramEditor editor(ProgramPara);
        ConnectProgramToModes(console.Modes(), editor);
        testsupport::RecordingHost host;
        ProgramRunEngine engine(editor, link, host);

        // Clearing the log here means startup holds only what InitCommPara sends until the link
        // reports CommOK with polling enabled, allowing at most 5 s.
        sim.clearLog();
        link.InitCommPara();
        EXPECT_TRUE(DelayMsUntil([] { return CommOK && bool(PollEnabled); }, 5000));
        const QStringList startup = Writes();
        // The mode is chosen on the console, and the editor follows it through
        // ConnectProgramToModes. Run-list mode index 1 is the continuous run. The log is then
        // cleared again, so run holds only the engine's frames and not the mode change.
        console.SetLoadOperationMode(mode);
        editor.SetRunListModeIndex(1);
        sim.clearLog();
        engine.ButtonProgramRunClick();
        EXPECT_TRUE(engine.IsRunning());
        // The run has up to 60 s to finish before its writes are taken.
        EXPECT_TRUE(DelayMsUntil([&] { return !engine.IsRunning(); }, 60000));
        const QStringList run = Writes();
        // Closed as the window closes, so that nothing of it reaches the runner's turn.
        AppClosing = true;
        PollEnabled = false;
        {
            // ShutdownFrames is held only around the remote-off request; its scope ends before the
            // wait below.
            LoadLink::ShutdownFrames own(link);
            link.SendLoadSetRemoteState(false, 200);
        }
        // Waits return at once while closing: the frame is only known to be out once the
        // load has it.
        EXPECT_TRUE(sim.waitFor([](const QList<SimRequest>& log) { return !log.isEmpty() && IsRemoteOff(log.last()); }, 2000));
        // This is called only after the load has the remote-off frame, so the globals set above
        // stay as they are until the window path is done.
        ResetSharedState();
        return {startup, run};
    }
};

TEST_F(ListJobTest, FramesAreTheProgramPagesForTheSameFile)
{
    const QString job = WriteJob(QStringLiteral("three.Par"), ModeCC,
                                 {{"1.000", "0.200"}, {"2.500", "0.150"}, {"0.750", "0.300"}});
    const auto [startup, run] = RunInWindow(job, ModeCC);
    // The window writes each of the three set values once, then the last one again: four CCBLOCK
    // frames.
    ASSERT_EQ(run, (QStringList{"CCBLOCK 1", "CCBLOCK 2.5", "CCBLOCK 0.75", "CCBLOCK 0.75"}));

    // Between the two runs the feature test state is reset and the log cleared, so Writes below
    // holds only the runner's frames.
    ResetFeatureTestState(dir);
    sim.clearLog();
    EXPECT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC")}), RunnerExit::Done)
        << stderrText.toStdString();
    // The runner must send the window's start-up frames, then its run frames, then "COIL 0500
    // OFF", in that order and with nothing else. Afterwards the last request must be remote off,
    // and the load must have left remote state.
    QStringList expected = startup + run;
    expected << QStringLiteral("COIL 0500 OFF");
    EXPECT_EQ(Writes(), expected);
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
    EXPECT_FALSE(sim.state().remote);
    // Without a terminal the progress is one plain line per step, each step once.
    for (const char* line : {"list step 1/3", "list step 2/3", "list step 3/3"})
        EXPECT_EQ(stderrText.count(QLatin1String(line)), 1) << line << "\n" << stderrText.toStdString();
}

TEST_F(ListJobTest, LoopRunsTheTableTheGivenNumberOfTimesInTheChosenMode)
{
    const QString job = WriteJob(QStringLiteral("cv.Par"), ModeCV, {{"12", "0.1"}, {"24", "0.1"}});
    // The options in their --name=value form: CV mode and three passes over the two rows.
    EXPECT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--mode=CV"), QStringLiteral("--loop=3")}),
              RunnerExit::Done) << stderrText.toStdString();
    QStringList setValues;
    // Keeps only the FLOAT writes, the set values.
    for (const QString& write : Writes())
        if (write.startsWith(QLatin1String("FLOAT")))
            setValues << write;
    // Three passes; a loop does not write the last row again at its end.
    ASSERT_EQ(setValues.size(), 6) << Writes().join(QLatin1Char('|')).toStdString();
    // With two rows per pass, indexes 0, 2 and 4 are row 1, and 1, 3 and 5 are row 2. So index 0
    // equals 2 (row 1 in passes 1 and 2) and 1 equals 5 (row 2 in passes 1 and 3). The two rows
    // differ, so the check cannot pass with a single repeated value.
    EXPECT_EQ(setValues[0], setValues[2]);
    EXPECT_EQ(setValues[1], setValues[5]);
    EXPECT_NE(setValues[0], setValues[1]);
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
}

TEST_F(ListJobTest, FileFromADecimalCommaSystemRunsItsValues)
{
    const QString job = dir.filePath(QStringLiteral("comma.Par"));
    QFile file(job);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is written byte for byte, with CRLF line ends and a decimal comma in PreSysDecimal.
    // So "1,5" must run as 1.5, "2,25" as 2.25 and the delays "0,2" as 0.2 s.
    file.write("[SystemPara]\r\nPreSysDecimal=,\r\n[ProgramPara]\r\nRunListModeIndex=1\r\n"
               "CC_ProgramStepTotalIndex=1\r\nCC_GrdSet1=1,5\r\nCC_GrdDelay1=0,2\r\n"
               "CC_GrdSet2=2,25\r\nCC_GrdDelay2=0,2\r\n");
    file.close();
    EXPECT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC")}), RunnerExit::Done)
        << stderrText.toStdString();
    QStringList blocks;
    for (const QString& write : Writes())
        if (write.startsWith(QLatin1String("CCBLOCK")))
            blocks << write;
    // As in the window, a single pass ends by writing the last row's value again.
    EXPECT_EQ(blocks, (QStringList{"CCBLOCK 1.5", "CCBLOCK 2.25", "CCBLOCK 2.25"}));
    // The job file itself is only read.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The comma form is still in the file, so the runner did not write the file back.
    EXPECT_TRUE(file.readAll().contains("CC_GrdSet1=1,5"));
}

TEST_F(ListJobTest, TwoHundredStepsRunInOrder)
{
    Steps steps;
    // Set values 0.010, 0.020 and so on, each held 0.1 s, written with three decimals as the file
    // holds them.
    for (int i = 1; i <= MaxProgramSteps; ++i)
        steps.push_back({QString::number(i * 0.01, 'f', 3), QStringLiteral("0.1")});
    const QString job = WriteJob(QStringLiteral("long.Par"), ModeCC, steps);
    // The 120 s limit is for the full table. --quiet must leave stderr empty.
    EXPECT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC"),
                   QStringLiteral("--quiet")}, 120000), RunnerExit::Done) << stderrText.toStdString();
    QStringList blocks;
    for (const QString& write : Writes())
        if (write.startsWith(QLatin1String("CCBLOCK")))
            blocks << write;
    // One block per row, plus the last row written again.
    ASSERT_EQ(blocks.size(), MaxProgramSteps + 1);
    for (int i = 1; i <= MaxProgramSteps; ++i)
        EXPECT_EQ(blocks[i - 1], QStringLiteral("CCBLOCK %1").arg(double(float(i * 0.01)))) << i;
    EXPECT_EQ(blocks.last(), blocks[MaxProgramSteps - 1]);
    EXPECT_TRUE(stderrText.isEmpty()) << stderrText.toStdString();
}

TEST_F(ListJobTest, NothingReachesTheLoadWhenTheLineOrTheFileIsBad)
{
    const QString good = WriteJob(QStringLiteral("good.Par"), ModeCC, {{"1", "0.2"}});
    const QString empty = dir.filePath(QStringLiteral("empty.Par"));
    // The temporary QFile closes when it is destroyed at the end of the statement, leaving a file
    // of zero bytes.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString noProgram = dir.filePath(QStringLiteral("other.ini"));
    // An ini with only a TestPara group and no program in it.
    ASSERT_TRUE(IniFile(noProgram).WriteString(QStringLiteral("TestPara"), QStringLiteral("TestModeIndex"), QStringLiteral("1")));
    const struct {
        QStringList arguments;
        const char* why;
    } cases[] = {
        {{QStringLiteral("list"), good, QStringLiteral("--mode"), QStringLiteral("XY")}, "bad mode"},
        {{QStringLiteral("list"), good, QStringLiteral("--verbose")}, "unknown option"},
        {{QStringLiteral("sweep"), good}, "unknown job"},
        {{QStringLiteral("list"), dir.filePath(QStringLiteral("missing.Par"))}, "missing file"},
        {{QStringLiteral("list"), dir.path()}, "a folder"},
        {{QStringLiteral("list"), empty}, "empty file"},
        {{QStringLiteral("list"), noProgram}, "no program in it"},
    };
    // Each bad line or file must exit with BadCommandLine, say why on stderr and send no request
    // to the load. --json is added to every row.
    for (const auto& c : cases) {
        sim.clearLog();
        EXPECT_EQ(Run(c.arguments + QStringList{QStringLiteral("--json")}), RunnerExit::BadCommandLine) << c.why;
        EXPECT_FALSE(stderrText.isEmpty()) << c.why;
        EXPECT_EQ(sim.requestCount(), 0) << c.why;
        // A script reading the JSON lines gets its summary on this way out as on every other.
        EXPECT_EQ(LastJson().value(QStringLiteral("type")).toString(), QStringLiteral("summary")) << c.why;
        // The summary carries result "refused" and the same exit code the process returns. The
        // default -1 makes a missing key fail the check.
        EXPECT_EQ(LastJson().value(QStringLiteral("result")).toString(), QStringLiteral("refused")) << c.why;
        EXPECT_EQ(LastJson().value(QStringLiteral("exit_code")).toInt(-1), RunnerExit::BadCommandLine) << c.why;
    }
}

TEST_F(ListJobTest, AnUnreachableLoadEndsWithCodeThree)
{
    const QString job = WriteJob(QStringLiteral("job.Par"), ModeCC, {{"1", "0.2"}});
    // No such device.
    EXPECT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--port"), dir.filePath(QStringLiteral("ttyNONE")),
                   QStringLiteral("--json")}),
              RunnerExit::LoadLost);
    // The message names the port path the runner could not open.
    EXPECT_TRUE(stderrText.contains(QStringLiteral("ttyNONE"))) << stderrText.toStdString();
    EXPECT_EQ(LastJson().value(QStringLiteral("result")).toString(), QStringLiteral("load lost"));
    EXPECT_EQ(LastJson().value(QStringLiteral("exit_code")).toInt(-1), RunnerExit::LoadLost);
    // A port where nothing answers: no set value is ever written.
    sim.setUnplugged(true);
    EXPECT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--json")}), RunnerExit::LoadLost);
    EXPECT_EQ(LastJson().value(QStringLiteral("result")).toString(), QStringLiteral("load lost"));
    EXPECT_EQ(LastJson().value(QStringLiteral("exit_code")).toInt(-1), RunnerExit::LoadLost);
    sim.setUnplugged(false);
    // No CCBLOCK among the logged writes shows that no set value went out.
    EXPECT_FALSE(Writes().join(QLatin1Char(' ')).contains(QLatin1String("CCBLOCK")));
}

// A port another program holds is reported as busy, with that program, not as a
// permission problem.
TEST_F(ListJobTest, APortHeldByAnotherProgramIsNamed)
{
    const QString job = WriteJob(QStringLiteral("job.Par"), ModeCC, {{"1", "0.2"}});
    // This test process opens the port itself, so the runner must name this process's pid as the
    // holder.
    QSerialPort holder(sim.portPath());
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite)) << holder.errorString().toStdString();
    EXPECT_EQ(Run({QStringLiteral("list"), job}), RunnerExit::LoadLost);
    EXPECT_TRUE(stderrText.contains(QStringLiteral("the port is in use by ")) &&
                stderrText.contains(QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())))
        << stderrText.toStdString();
    // A port held by another program must not be reported as a permission error.
    EXPECT_FALSE(stderrText.contains(QStringLiteral("Permission error"))) << stderrText.toStdString();
    EXPECT_EQ(sim.requestCount(), 0);
}

TEST_F(ListJobTest, LoadLostMidRunEndsWithCodeThree)
{
    // Rows 4 and 5 last 5 s each, so the runner is still running when the load is unplugged after
    // CCBLOCK 2.
    const QString job = WriteJob(QStringLiteral("job.Par"), ModeCC,
                                 {{"1", "0.5"}, {"2", "0.5"}, {"3", "0.5"}, {"4", "5"}, {"5", "5"}});
    Start({QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC")});
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        return simwire::Writes(log).contains(QStringLiteral("CCBLOCK 2"));
    }, 10000));
    sim.setUnplugged(true);
    // Up to 30 s is allowed for the runner to notice the loss and exit.
    ASSERT_TRUE(runner.waitForFinished(30000));
    EXPECT_EQ(runner.exitCode(), RunnerExit::LoadLost);
}

// Parametrised by the signal sent: SIGTERM and SIGINT.
class ListJobSignalTest : public RunnerFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ListJobSignalTest, StopSignalHandsTheLoadBackAndEndsWithCodeFour)
{
    // Rows 3 and 4 last 30 s, so the signal arrives while row 3 is running and row 4 is never
    // reached.
    const QString job = WriteJob(QStringLiteral("slow.Par"), ModeCC,
                                 {{"1", "0.2"}, {"2", "0.2"}, {"3", "30"}, {"4", "30"}});
    Start({QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC"), QStringLiteral("--json")});
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        return simwire::Writes(log).contains(QStringLiteral("CCBLOCK 3"));
    }, 10000));
    // The load must be under remote control before the signal. The check that it left remote state
    // afterwards then shows that the runner handed it back.
    ASSERT_TRUE(sim.state().remote);
    ::kill(pid_t(runner.processId()), GetParam());
    ASSERT_TRUE(runner.waitForFinished(10000));
    // A normal exit with Interrupted means the runner caught the signal and ended by itself; the
    // signal did not kill it.
    EXPECT_EQ(runner.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(runner.exitCode(), RunnerExit::Interrupted);
    EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
    EXPECT_FALSE(sim.state().remote);
    EXPECT_FALSE(Writes().contains(QStringLiteral("CCBLOCK 4")));
    // Even after a signal, the JSON summary must be the last line on stdout.
    const QStringList lines = QString::fromUtf8(runner.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    const QJsonObject summary = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    EXPECT_EQ(summary.value(QStringLiteral("type")).toString(), QStringLiteral("summary"));
    EXPECT_EQ(summary.value(QStringLiteral("exit_code")).toInt(), RunnerExit::Interrupted);
}

INSTANTIATE_TEST_SUITE_P(Signals, ListJobSignalTest, ::testing::Values(SIGTERM, SIGINT));

// At 9600 baud a frame is about 10 ms on the wire, and the runner exits right after its
// last one: the port must not close (and so put back the settings it found) under
// "remote off", or the load never gets it and stays under PC control. Both ways out: the
// job's own end, and a stop signal.
TEST_F(ListJobTest, RemoteOffReachesTheLoadAtNineThousandSixHundredBaud)
{
    // The simulated load takes as long per frame as a 9600 baud wire, and the settings file sets
    // the runner's baud rate to match.
    sim.setWireTiming(9600);
    ASSERT_TRUE(IniFile(settings).WriteInteger(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), 9600));
    const QString job = WriteJob(QStringLiteral("wire.Par"), ModeCC, {{"1", "0.2"}, {"2", "30"}});
    // With false, a one-row job runs to its end. With true, the two-row job is stopped with
    // SIGTERM during its 30 s second row.
    for (const bool signalled : {false, true}) {
        SCOPED_TRACE(signalled ? "stop signal" : "end of the job");
        sim.clearLog();
        QStringList arguments{QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC")};
        if (signalled) {
            Start(arguments);
            ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
                return simwire::Writes(log).contains(QStringLiteral("CCBLOCK 2"));
            }, 10000));
            ::kill(pid_t(runner.processId()), SIGTERM);
            ASSERT_TRUE(runner.waitForFinished(10000));
            EXPECT_EQ(runner.exitCode(), RunnerExit::Interrupted);
        } else {
            const QString shortJob = WriteJob(QStringLiteral("short.Par"), ModeCC, {{"1", "0.2"}});
            EXPECT_EQ(Run({QStringLiteral("list"), shortJob, QStringLiteral("--mode"), QStringLiteral("CC")}),
                      RunnerExit::Done) << stderrText.toStdString();
        }
        // What reaches the load reaches it once its wire time is over.
        EXPECT_TRUE(sim.waitFor([](const QList<SimRequest>& log) { return !log.isEmpty() && IsRemoteOff(log.last()); },
                                1000))
            << Writes().join(QLatin1Char('|')).toStdString();
        // No garbled frame means the port did not close while the last frame was still going out.
        EXPECT_EQ(sim.counters().framesGarbled, 0);
        EXPECT_FALSE(sim.state().remote);
    }
}

TEST_F(ListJobTest, JsonOutputParsesLineByLine)
{
    // Three rows of 0.6 s each.
    const QString job = WriteJob(QStringLiteral("json.Par"), ModeCC, {{"1", "0.6"}, {"2", "0.6"}, {"3", "0.6"}});
    ASSERT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--json"), QStringLiteral("--mode"), QStringLiteral("CC")}),
              RunnerExit::Done) << stderrText.toStdString();
    const QStringList lines = stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    QStringList types;
    int lastStep = 0;
    for (const QString& line : lines) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        // Every stdout line must parse on its own as a JSON object.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        ASSERT_TRUE(document.isObject()) << line.toStdString();
        const QJsonObject object = document.object();
        types << object.value(QStringLiteral("type")).toString();
        if (types.last() == QLatin1String("progress")) {
            const int step = object.value(QStringLiteral("step")).toInt();
            // Progress steps may repeat but never go back. Every progress line gives 3 steps and a
            // remaining_s of at least 0; the default -1 fails the check when the key is missing.
            EXPECT_GE(step, lastStep);
            EXPECT_EQ(object.value(QStringLiteral("steps")).toInt(), 3);
            EXPECT_GE(object.value(QStringLiteral("remaining_s")).toDouble(-1), 0.0);
            lastStep = step;
        }
        if (types.last() == QLatin1String("reading")) {
            EXPECT_TRUE(object.contains(QStringLiteral("voltage_v")));
        }
    }
    // The progress must reach step 3, reading lines must appear, and a summary with exit code,
    // step count and mode must end the output.
    EXPECT_EQ(lastStep, 3);
    EXPECT_TRUE(types.contains(QStringLiteral("reading")));
    EXPECT_EQ(types.last(), QStringLiteral("summary"));
    const QJsonObject summary = QJsonDocument::fromJson(lines.last().toUtf8()).object();
    EXPECT_EQ(summary.value(QStringLiteral("exit_code")).toInt(), RunnerExit::Done);
    EXPECT_EQ(summary.value(QStringLiteral("steps")).toInt(), 3);
    EXPECT_EQ(summary.value(QStringLiteral("mode")).toString(), QStringLiteral("CC"));
}

TEST_F(ListJobTest, TheSummarySaysWhenTheInputWasOffForTheWholeRun)
{
    const QString job = WriteJob(QStringLiteral("off.Par"), ModeCC, {{"1", "0.2"}, {"2", "0.2"}});
    for (bool inputOn : {false, true}) {
        SCOPED_TRACE(inputOn ? "input on" : "input off");
        // The simulated load's input is off, then on; input_off in the JSON and the phrase in the
        // summary text must follow it.
        sim.setInputOn(inputOn);
        ASSERT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--json"), QStringLiteral("--mode"), QStringLiteral("CC")}),
                  RunnerExit::Done) << stderrText.toStdString();
        const QJsonObject summary = LastJson();
        EXPECT_EQ(summary.value(QStringLiteral("input_off")).toBool(), !inputOn);
        EXPECT_EQ(summary.value(QStringLiteral("text")).toString().contains(QStringLiteral("the input was off for the whole run")),
                  !inputOn) << summary.value(QStringLiteral("text")).toString().toStdString();
    }
}

TEST(RunnerProgressText, ClockAndBar)
{
    const struct {
        double seconds;
        const char* clock;
    } clocks[] = {{0, "00:00:00"}, {59.4, "00:00:59"}, {59.6, "00:01:00"}, {3725, "01:02:05"},
                  {-3, "00:00:00"}, {std::nan(""), "00:00:00"}, {360000, "100:00:00"}};
    for (const auto& c : clocks)
        EXPECT_EQ(RunnerProgress::ClockText(c.seconds), QLatin1String(c.clock)) << c.seconds;
    const struct {
        double fraction;
        const char* bar;
    } bars[] = {{0, "[-----]"}, {0.4, "[##---]"}, {1, "[#####]"}, {1.7, "[#####]"}, {-1, "[-----]"}};
    for (const auto& c : bars)
        EXPECT_EQ(RunnerProgress::BarText(c.fraction, 5), QLatin1String(c.bar)) << c.fraction;
}

// A warning of Qt's while the bar is on a terminal: the bar's line ends first, the warning
// has a line of its own, the summary follows; a warning from another thread is not written
// into the progress at all.
TEST(RunnerProgressText, QtWarningsMidBarGetALineOfTheirOwn)
{
    // A temporary file stands in for the terminal. With textIsTerminal set, the progress writes
    // step lines that begin with a carriage return, as the first and third lines show.
    std::FILE* terminal = std::tmpfile();
    ASSERT_NE(terminal, nullptr);
    RunnerProgress::Output output;
    output.text = terminal;
    output.textIsTerminal = true;
    RunnerProgress progress(output);
    // The global UILanguage is saved, set for the texts checked below, and restored after the
    // output is read.
    const quint8 language = UILanguage;
    UILanguage = 1;
    {
        // The route sends Qt's messages through the progress only while it exists, to the end of
        // this block.
        const RunnerProgress::QtMessageRoute route(progress);
        progress.Step(QStringLiteral("list"), 1, 3, 1, 0.5, 2);
        qWarning("QSocketNotifier: a warning of Qt's");
        progress.Step(QStringLiteral("list"), 2, 3, 1, 1.5, 1);
        // A warning from another thread, which must not appear in the output.
        std::thread([] { qWarning("from another thread"); }).join();
        progress.Message(QStringLiteral("first line\nsecond line"));
        progress.Summary({{QStringLiteral("job"), QStringLiteral("list")}, {QStringLiteral("result"), QStringLiteral("done")},
                          {QStringLiteral("elapsed_s"), 2.0}},
                         QStringLiteral("3 steps"));
        progress.EndSummary();
    }
    std::rewind(terminal);
    QByteArray shown;
    char buffer[4096];
    // Reads the whole file back, until fread returns 0.
    for (size_t got = 0; (got = std::fread(buffer, 1, sizeof buffer, terminal)) > 0;)
        shown.append(buffer, int(got));
    std::fclose(terminal);
    const QStringList lines = QString::fromUtf8(shown).split(QLatin1Char('\n'));
    // Restored before the first ASSERT, since a failed ASSERT returns from the test and would
    // leave the global changed.
    UILanguage = language;
    // The text has six lines; the seventh entry is the empty string after the final newline.
    ASSERT_EQ(lines.size(), 7) << shown.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1Char('\r')) && lines[0].contains(QStringLiteral("step 1/3"))) << shown.toStdString();
    // The bar's line is ended first, and the warning follows on a line of its own with the
    // runner's prefix.
    EXPECT_EQ(lines[1], QStringLiteral("taurex-run: QSocketNotifier: a warning of Qt's"));
    EXPECT_TRUE(lines[2].startsWith(QLatin1Char('\r')) && lines[2].contains(QStringLiteral("step 2/3"))) << shown.toStdString();
    // Every line of a message of several lines has the prefix.
    EXPECT_EQ(lines[3], QStringLiteral("taurex-run: first line"));
    EXPECT_EQ(lines[4], QStringLiteral("taurex-run: second line"));
    // The summary's text follows "list done:", and the elapsed_s value 2.0 is shown as the clock
    // 00:00:02.
    EXPECT_EQ(lines[5], QStringLiteral("taurex-run: list done: 3 steps, elapsed 00:00:02"));
    EXPECT_TRUE(lines[6].isEmpty());
}

} // namespace
