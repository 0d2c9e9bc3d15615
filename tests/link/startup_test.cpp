// Connection start-up where the load cannot be reached: a port that cannot be opened,
// and a port whose load stays silent.
#include "LinkTestSupport.h"
#include "RawPty.h"

#include "app/TimerUtil.h"
#include "link/LoadLink.h"

#include <QFile>
#include <QSerialPort>
#include <QSignalSpy>

using namespace linktest;

namespace {

class StartUp : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        link = std::make_unique<LoadLink>();
    }
    void TearDown() override
    {
        link.reset();
        LinkFixture::TearDown();
    }
    std::unique_ptr<LoadLink> link;
};

TEST_F(StartUp, PortThatCannotBeOpenedIsReportedOnceAndNotRetried)
{
    UILanguage = 1;
    SystemPara.CommPort = m_dir.filePath(QStringLiteral("no-such-port")) + QStringLiteral(" (USB)");
    link->TimerSetCommPara.start();   // as the main window does at start-up
    ASSERT_TRUE(DelayMsUntil([this] { return !m_messages.isEmpty(); }, 5000));
    DelayMs(1500);                    // more than the one-second retry: no second attempt

    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messageKinds[0], MessageKind::UnhandledError) << "the application's error box";
    EXPECT_EQ(m_captions[0], QStringLiteral("Error"));
    EXPECT_TRUE(m_messages[0].contains(m_dir.filePath(QStringLiteral("no-such-port")))) << m_messages[0].toStdString();
    EXPECT_FALSE(link->IsPortOpen());
    EXPECT_FALSE(link->TimerSetCommPara.isActive());
    EXPECT_FALSE(link->TimerAutoReadVCRP.isActive());
    EXPECT_FALSE(link->IsReconnecting());
    EXPECT_FALSE(PollEnabled);
    EXPECT_FALSE(CommOK);
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("Comm Waiting..."));
    EXPECT_FALSE(QFile::exists(IniPath)) << "nothing is stored without a connection";

    // Confirming the settings again tries again, and reports again.
    ResetTimer(link->TimerSetCommPara, true, 100);
    EXPECT_TRUE(DelayMsUntil([this] { return m_messages.size() >= 2; }, 3000));
    EXPECT_EQ(m_messages.size(), 2);
}

TEST_F(StartUp, SilentLoadIsAskedTwiceForItsModelThenRetriedEverySecond)
{
    RawPty pty;
    ASSERT_TRUE(pty.IsValid());
    SystemPara.CommPort = pty.SlavePath();
    SystemPara.CommBaud = 300;
    SystemPara.CommParity = 1;
    CommOK = true;   // the link was up before: the state is reset by the attempt
    LoadStatus.ModelIndex = 5;
    LoadStatus.ModelName = QStringLiteral("KX-18");
    WriteLimitsOnConnect = false;
    PollEnabled = true;
    link->TimerAutoReadVCRP.start();

    link->InitCommPara();

    const QByteArray modelRead = Raw({0x01, 0x03, 0x0B, 0x04, 0x00, 0x03, 0x46, 0x2E});
    EXPECT_EQ(pty.ReadAvailable(), modelRead + modelRead);
    EXPECT_TRUE(link->IsPortOpen());
    EXPECT_EQ(link->CommLoad()->baudRate(), 1200);
    EXPECT_EQ(SystemPara.CommBaud, 1200);
    EXPECT_EQ(link->CommLoad()->parity(), QSerialPort::OddParity);
    EXPECT_FALSE(CommOK);
    EXPECT_FALSE(PollEnabled);
    EXPECT_FALSE(link->TimerAutoReadVCRP.isActive());
    EXPECT_EQ(LoadStatus.ModelIndex, -1);
    EXPECT_TRUE(LoadStatus.ModelName.isEmpty());
    EXPECT_EQ(link->StatusBarModelText(), QStringLiteral("负载类型: "));
    EXPECT_EQ(link->StatusBarCommText(), QStringLiteral("通信等待..."));
    EXPECT_TRUE(link->TimerSetCommPara.isActive());
    EXPECT_EQ(link->TimerSetCommPara.interval(), 1000);
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_FALSE(QFile::exists(IniPath));

    // The retry asks again by itself.
    EXPECT_EQ(pty.ReadBytes(16, 3000), modelRead + modelRead);
}

TEST_F(StartUp, PendingLimitWriteIsDroppedWhenTheLinkWasDown)
{
    RawPty pty;
    ASSERT_TRUE(pty.IsValid());
    SystemPara.CommPort = pty.SlavePath();
    for (const bool linkWasUp : {false, true}) {
        CommOK = linkWasUp;
        WriteLimitsOnConnect = true;
        link->InitCommPara();
        // The load is silent, so the limits are not written either way; the request
        // survives only when the link was up as the attempt began.
        EXPECT_EQ(WriteLimitsOnConnect, linkWasUp);
        link->TimerSetCommPara.stop();
        pty.ReadAvailable();
    }
}

} // namespace
