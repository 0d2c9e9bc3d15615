// The progress on stderr as a person sees it: on a terminal (the runner's stderr on a
// pseudo-terminal) one bar redrawn in place with the step, the elapsed and the remaining
// time, then a final line; with stderr not a terminal, plain lines without carriage
// returns or terminal control codes.
#include "runner/RunnerCommandLine.h"
#include "tests/runner/RunnerTestSupport.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace runnertest;

class TerminalBarTest : public RunnerFixture {
protected:
    void TearDown() override
    {
        for (int* fd : {&master_, &slave_})
            if (*fd >= 0)
                ::close(*fd);
        RunnerFixture::TearDown();
    }

    // Starts the runner with its stderr on a new pseudo-terminal in raw mode (so that the
    // bytes read are the bytes written: no "\n" turned into "\r\n").
    void StartOnTerminal(const QStringList& arguments)
    {
        char name[256] = {};
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        termios mode{};
        ASSERT_EQ(::tcgetattr(slave_, &mode), 0);
        ::cfmakeraw(&mode);
        ASSERT_EQ(::tcsetattr(slave_, TCSANOW, &mode), 0);
        ASSERT_EQ(::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK), 0);
        runner.setStandardErrorFile(QString::fromLocal8Bit(name));
        Start(arguments);
    }

    // Everything on the terminal until the runner ends (the terminal is read meanwhile,
    // so that a full buffer never holds the runner up).
    QByteArray ReadTerminalUntilEnd(int timeoutMs = 60000)
    {
        QByteArray shown;
        QElapsedTimer waited;
        waited.start();
        bool ended = false;
        while (!ended && waited.elapsed() < timeoutMs) {
            ended = runner.waitForFinished(50);
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(master_, buffer, sizeof buffer)) > 0)
                shown.append(buffer, int(got));
        }
        EXPECT_TRUE(ended) << "taurex-run did not end";
        return shown;
    }

    // What the terminal shows until `text` appears in it (the runner goes on meanwhile).
    QByteArray ReadTerminalUntilShown(const QByteArray& text, int timeoutMs = 10000)
    {
        QByteArray shown;
        QElapsedTimer waited;
        waited.start();
        while (!shown.contains(text) && waited.elapsed() < timeoutMs) {
            char buffer[4096];
            ssize_t got = 0;
            while ((got = ::read(master_, buffer, sizeof buffer)) > 0)
                shown.append(buffer, int(got));
            if (!shown.contains(text))
                QThread::msleep(10);
        }
        EXPECT_TRUE(shown.contains(text)) << shown.toStdString();
        return shown;
    }

    int master_ = -1;
    int slave_ = -1;
};

TEST_F(TerminalBarTest, BarIsRedrawnInPlaceThenEndsWithAFinalLine)
{
    const QString job = WriteJob(QStringLiteral("job.Par"), ModeCC, {{"1", "0.4"}, {"2", "0.4"}, {"3", "0.4"}});
    const struct {
        const char* lang;
        const char* update;   // one redraw of the bar
        const char* last;     // the final line
    } cases[] = {
        {"en_US.UTF-8",
         R"(^\[[#-]{30}\] step (\d)/3  pass 1  elapsed \d\d:\d\d:\d\d  remaining \d\d:\d\d:\d\d(\x1b\[K)?$)",
         "^taurex-run: list done: mode CC, 3 steps, passes done: 1; the input was off for the whole run, elapsed \\d\\d:\\d\\d:\\d\\d\\n$"},
        {"zh_CN.UTF-8",
         R"(^\[[#-]{30}\] 步骤 (\d)/3  第 1 遍  已用 \d\d:\d\d:\d\d  剩余 \d\d:\d\d:\d\d(\x1b\[K)?$)",
         "^taurex-run: LIST 完成：模式 CC，3 步，完成遍数：1；整个运行期间输入关闭，用时 \\d\\d:\\d\\d:\\d\\d\\n$"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        environment.insert(QStringLiteral("LANG"), QLatin1String(c.lang));
        StartOnTerminal({QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC")});
        const QString shown = QString::fromUtf8(ReadTerminalUntilEnd());
        EXPECT_EQ(runner.exitCode(), RunnerExit::Done);
        ::close(master_);
        ::close(slave_);
        master_ = slave_ = -1;

        // Every redraw starts with a carriage return and no new line comes between them.
        const int end = shown.indexOf(QLatin1Char('\n'));
        ASSERT_GT(end, 0) << shown.toStdString();
        const QString bar = shown.left(end);
        ASSERT_TRUE(bar.startsWith(QLatin1Char('\r'))) << bar.toStdString();
        const QStringList updates = bar.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
        ASSERT_GE(updates.size(), 3) << bar.toStdString();
        const QRegularExpression update(QString::fromUtf8(c.update));
        int lastStep = 0;
        for (const QString& drawn : updates) {
            const QRegularExpressionMatch match = update.match(drawn);
            ASSERT_TRUE(match.hasMatch()) << drawn.toStdString();
            const int step = match.captured(1).toInt();
            EXPECT_GE(step, lastStep) << drawn.toStdString();
            lastStep = step;
        }
        EXPECT_EQ(lastStep, 3);
        EXPECT_TRUE(updates.last().startsWith(QLatin1Char('[') + QString(30, QLatin1Char('#')) + QLatin1Char(']')))
            << updates.last().toStdString();
        // Then one final line, and nothing after it.
        const QString rest = shown.mid(end + 1);
        EXPECT_TRUE(QRegularExpression(QString::fromUtf8(c.last)).match(rest).hasMatch()) << rest.toStdString();
        environment.remove(QStringLiteral("LANG"));
    }
}

TEST_F(TerminalBarTest, AMessageMidRunEndsTheBarLineFirst)
{
    const QString job = WriteJob(QStringLiteral("slow.Par"), ModeCC, {{"1", "0.2"}, {"2", "30"}, {"3", "30"}});
    StartOnTerminal({QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC")});
    ASSERT_TRUE(sim.waitFor([](const QList<SimRequest>& log) {
        return simwire::Writes(log).contains(QStringLiteral("CCBLOCK 2"));
    }, 10000));
    // The bar is redrawn a moment after the step's write: stop the run once it shows step 2.
    QByteArray before = ReadTerminalUntilShown("step 2/3");
    ::kill(pid_t(runner.processId()), SIGTERM);
    const QString shown = QString::fromUtf8(before + ReadTerminalUntilEnd());
    EXPECT_EQ(runner.exitCode(), RunnerExit::Interrupted);
    const QStringList lines = shown.split(QLatin1Char('\n'));
    // The bar, the message on a line of its own, the summary, and the end of the text.
    ASSERT_EQ(lines.size(), 4) << shown.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QLatin1Char('\r'))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("step 2/3"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("taurex-run: stopped by a signal at step 2; the load is handed back"));
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("taurex-run: list interrupted: mode CC, 3 steps, passes done: 0")))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].isEmpty());
}

TEST_F(TerminalBarTest, NotATerminalGivesPlainLines)
{
    const QString job = WriteJob(QStringLiteral("job.Par"), ModeCC, {{"1", "0.4"}, {"2", "0.4"}, {"3", "0.4"}});
    ASSERT_EQ(Run({QStringLiteral("list"), job, QStringLiteral("--mode"), QStringLiteral("CC")}), RunnerExit::Done)
        << stderrText.toStdString();
    EXPECT_FALSE(stderrText.contains(QLatin1Char('\r'))) << stderrText.toStdString();
    EXPECT_FALSE(stderrText.contains(QLatin1Char('\x1b'))) << stderrText.toStdString();
    ASSERT_TRUE(stderrText.endsWith(QLatin1Char('\n')));
    QStringList lines = stderrText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 4) << stderrText.toStdString();
    EXPECT_TRUE(lines.takeLast().startsWith(QStringLiteral("taurex-run: list done: ")));
    const QRegularExpression plain(
        QStringLiteral(R"(^list step (\d)/3 pass 1 elapsed \d\d:\d\d:\d\d remaining \d\d:\d\d:\d\d$)"));
    QStringList steps;
    for (const QString& line : lines) {
        const QRegularExpressionMatch match = plain.match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        steps << match.captured(1);
    }
    steps.removeDuplicates();
    EXPECT_EQ(steps.last(), QStringLiteral("3"));
    EXPECT_TRUE(steps.contains(QStringLiteral("1")) && steps.contains(QStringLiteral("2")));
}

} // namespace
