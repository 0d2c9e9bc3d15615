// The communication window from the main window: opened by a click on either activity
// lamp or on the link's status text and by Ctrl+Shift+M; the status bar's tooltip with
// the counters; the window following the main window's language; the frame log holding
// exactly the frames that reached the load; the counters on a new connection.
#include "ShellTestSupport.h"

#include "console/settings/SysConfigApply.h"
#include "link/LinkMonitor.h"
#include "linkmonitor/CommMonitorForm.h"
#include "linkmonitor/FrameLogModel.h"
#include "ui/Lamp.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QTableView>
#include <QTest>

using namespace shelltest;

namespace {

class CommMonitorEntry : public ::testing::Test, protected ShellFixture {
protected:
    void SetUp() override { SetUpShell(); }
    void TearDown() override { TearDownShell(); }

    bool MonitorShown() const { return form->CommMonitorWindow() && form->CommMonitorWindow()->isVisible(); }
};

TEST_F(CommMonitorEntry, OpensFromTheLampsTheLinkTextAndTheKeyboard)
{
    showActiveAndConnected();
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"TX lamp", [&] { QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("iLedTX")), Qt::LeftButton); }},
        {"RX lamp", [&] { QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("iLedRX")), Qt::LeftButton); }},
        {"link text", [&] { QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("LabelStatusBarComm")), Qt::LeftButton); }},
        {"Ctrl+Shift+M", [&] { QTest::keyClick(form.get(), Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier); }},
    };
    TCommMonitorForm* window = nullptr;
    for (const auto& [name, open] : ways) {
        SCOPED_TRACE(name);
        if (window)
            window->close();
        ASSERT_FALSE(MonitorShown());
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        open();
        ASSERT_TRUE(MonitorShown());
        // One window, made once and kept.
        if (window) {
            EXPECT_EQ(form->CommMonitorWindow(), window);
        }
        window = form->CommMonitorWindow();
    }
    // Live counters: the polls show up by themselves.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->LabelReplies->text().toLongLong() > 20; }, 10000));
}

TEST_F(CommMonitorEntry, TooltipShowsTheCountersOfTheMoment)
{
    showActiveAndConnected();
    QWidget* lamp = form->findChild<QWidget*>(QStringLiteral("iLedRX"));
    QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), lamp->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(lamp, &help);
    const QString tip = lamp->toolTip();
    EXPECT_EQ(tip, CommStatusToolTip(LinkMonitor::Of(form->Link()).statistics(), 1));
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Requests %1, replies").arg(LinkMonitor::Of(form->Link()).statistics().requests)));
    UILanguage = 0;
    form->ChangeLanguage(0);
    QCoreApplication::sendEvent(lamp, &help);
    EXPECT_TRUE(lamp->toolTip().startsWith(QStringLiteral("请求 ")));
}

TEST_F(CommMonitorEntry, WindowFollowsTheMainWindowsLanguageWhileOpen)
{
    showActiveAndConnected();
    form->OpenCommMonitor();
    TCommMonitorForm* window = form->CommMonitorWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Communication"));
    form->ChangeLanguage(0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("通信"));
    EXPECT_EQ(window->TableFrames->model()->headerData(FrameLogModel::Meaning, Qt::Horizontal).toString(),
              QStringLiteral("含义"));
    form->ChangeLanguage(1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Communication"));
}

// Every frame that reached the load is in the log, byte for byte and in order, from the
// program's first request on.
TEST_F(CommMonitorEntry, FrameLogHoldsWhatReachedTheLoad)
{
    showActiveAndConnected();
    ASSERT_TRUE(sim->waitForRequests(40, 10000));
    PollEnabled = false;
    WaitReply(2000);
    const QList<SimRequest> requests = sim->requests();
    const FrameLog& log = LinkMonitor::Of(form->Link()).frames();
    QList<QByteArray> sent;
    for (quint64 seq = log.firstSeq(); seq < log.endSeq(); ++seq)
        if (log.at(seq).direction == FrameDirection::Sent)
            sent << log.at(seq).bytes;
    QList<QByteArray> reached;
    for (const SimRequest& r : requests)
        reached << r.raw;
    EXPECT_EQ(sent, reached);
    EXPECT_EQ(LinkMonitor::Of(form->Link()).statistics().requests, requests.size());
}

TEST_F(CommMonitorEntry, CountersStartAgainOnANewConnectionUnlessKept)
{
    showActiveAndConnected();
    const LinkMonitor& monitor = LinkMonitor::Of(form->Link());
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.statistics().requests > 30; }, 10000));

    // Another line (another baud rate): the counts start from zero at its start-up.
    SysConfigValues values = SysConfigValuesFromSystemPara();
    values.CommBaudText = QStringLiteral("19200");
    ASSERT_TRUE(ApplySysConfig(values, *form));
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.statistics().requests < 30; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CommOK && PollEnabled; }, 10000));

    // Kept: the next line's start-up leaves the counts as they are.
    form->OpenCommMonitor();
    form->CommMonitorWindow()->CheckBoxKeepCounters->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return monitor.statistics().requests > 60; }, 10000));
    sim->clearLog();
    const qint64 before = monitor.statistics().requests;
    values.CommBaudText = QStringLiteral("38400");
    ASSERT_TRUE(ApplySysConfig(values, *form));
    ASSERT_TRUE(sim->waitFor([](const QList<SimRequest>& log) {
        for (const SimRequest& r : log)
            if (r.function == 0x03 && r.start == 0x0B04)
                return true;
        return false;
    }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return CommOK && PollEnabled; }, 10000));
    EXPECT_GE(monitor.statistics().requests, before);
}

} // namespace
