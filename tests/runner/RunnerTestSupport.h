#pragma once
// taurex-run as a process against the simulated load: job files written by the
// program's own writer (or by hand, for files from other systems), the runner started
// with a settings file that points at the simulator, and what the load received.

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/FeatureParaStru.h"
#include "app/IniFile.h"
#include "app/Waits.h"
#include "autotest/TestSchemeFile.h"
#include "autotest/TestTableRules.h"
#include "sim/LoadSimulator.h"
#include "tests/support/FeatureTestState.h"
#include "tests/support/SimWire.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace runnertest {

inline QString RunnerProgram()
{
    return TestBinaryPath(QStringLiteral("taurex-run"));
}

// (set value, delay) texts of one step.
using Steps = std::vector<std::pair<QString, QString>>;

// The cells of one Go/NoGo step as the page's editor holds them.
struct SchemeRow {
    const char* mode;
    const char* set;
    const char* item;
    const char* max;
    const char* min;
    const char* delay;
};

// "remote off": the last frame of every hand-back.
inline bool IsRemoteOff(const SimRequest& r)
{
    return r.function == 0x05 && r.start == 0x0500 && r.values.value(0) == 0x0000;
}

class RunnerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetFeatureTestState(dir);
        ASSERT_TRUE(QFile::exists(RunnerProgram())) << "build the taurex-run target first";
        // A copy of its own, so that what it stores beside itself (Test/<name>.db) lands here.
        program = dir.filePath(QStringLiteral("taurex-run"));
        ASSERT_TRUE(QFile::copy(RunnerProgram(), program));
        ASSERT_TRUE(sim.start());
        // English whatever the machine's locale, unless a test says otherwise: the runner
        // takes its language from the environment when nothing else sets one.
        environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            environment.remove(QLatin1String(name));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        settings = dir.filePath(QStringLiteral("settings.ini"));
        ASSERT_TRUE(IniFile(settings).WriteString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), sim.portPath()));
    }

    void TearDown() override
    {
        if (runner.state() != QProcess::NotRunning) {
            runner.kill();
            runner.waitForFinished(5000);
        }
        ResetSharedState();
        ResetFeatureParaState();
    }

    // A job file with the steps in the table of `mode` (1 … 4), written by the program's
    // own parameter writer as a saved configuration holds it.
    QString WriteJob(const QString& name, int mode, const Steps& steps)
    {
        ProgramModeParaStru& slot = ProgramPara.Mode[mode - 1];
        slot.ProgramStepTotalIndex = int(steps.size()) - 1;
        for (int i = 0; i < int(steps.size()); ++i) {
            slot.GrdSet[i] = steps[i].first;
            slot.GrdDelay[i] = steps[i].second;
        }
        const QString path = dir.filePath(name);
        EXPECT_TRUE(WriteProgramParaAllModes(path));
        return path;
    }

    // A Go/NoGo scheme as the page saves it, with or without its repeat option.
    QString WriteScheme(const QString& name, const std::vector<SchemeRow>& rows, bool repeat = false)
    {
        TestParaStru para;
        para.TestStepTotalIndex = int(rows.size()) - 1;
        para.CheckAutoTestRepeat = repeat;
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

    // The last JSON line of the last run (its summary with --json).
    QJsonObject LastJson() const
    {
        const QStringList lines = stdoutText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return lines.isEmpty() ? QJsonObject() : QJsonDocument::fromJson(lines.last().toUtf8()).object();
    }

    // Runs taurex-run with `arguments` (the settings file added) and waits for its end.
    int Run(QStringList arguments, int timeoutMs = 60000)
    {
        Start(std::move(arguments));
        EXPECT_TRUE(runner.waitForFinished(timeoutMs)) << "taurex-run did not end";
        stdoutText = QString::fromUtf8(runner.readAllStandardOutput());
        stderrText = QString::fromUtf8(runner.readAllStandardError());
        return runner.exitStatus() == QProcess::NormalExit ? runner.exitCode() : -1;
    }

    void Start(QStringList arguments)
    {
        arguments << QStringLiteral("--config") << settings;
        runner.setProcessEnvironment(environment);
        runner.start(program, arguments);
        ASSERT_TRUE(runner.waitForStarted(5000));
    }

    QStringList Writes() const { return simwire::Writes(sim.requests()); }

    // The hand-back of a job stopped with the input on: input off, then "remote off" last,
    // and the load back on its panel.
    void ExpectInputOffThenHandedBack() const
    {
        const QStringList writes = Writes();
        ASSERT_GE(writes.size(), 2);
        EXPECT_EQ(writes[writes.size() - 2], QStringLiteral("CMD 43")) << writes.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(IsRemoteOff(sim.lastRequest()));
        EXPECT_FALSE(sim.state().inputOn);
        EXPECT_FALSE(sim.state().remote);
    }

    QTemporaryDir dir;
    LoadSimulator sim;
    QString settings;
    QString program;
    QProcessEnvironment environment;   // the runner's
    QProcess runner;
    QString stdoutText;
    QString stderrText;
};

} // namespace runnertest
