// The status bar after a language switch in the settings dialog: the link's fields
// (comm, model, system) show the new language at once and keep it after the next
// replies and the reconnection the dialog starts, whether the port can be opened or not.
#include "ShellTestSupport.h"

#include "console/settings/SysConfigApply.h"
#include "link/LoadLink.h"

#include <QSignalSpy>
#include <QTest>

using namespace shelltest;

namespace {

struct StatusWords {
    QStringList comm;      // the texts the comm field may show
    QString modelPrefix;
    QStringList system;    // the texts the system field may show
};

// The system field: empty, working normally, or (the load silent) what to check.
const StatusWords kChinese = {{QStringLiteral("通信正常"), QStringLiteral("通信等待...")}, QStringLiteral("负载类型: "),
                              {QString(), QStringLiteral("系统正常"), QStringLiteral("无应答：请检查电缆、端口、地址和波特率")}};
const StatusWords kEnglish = {{QStringLiteral("Comm Successful"), QStringLiteral("Comm Waiting...")},
                              QStringLiteral("Model: "),
                              {QString(), QStringLiteral("Working Normally"),
                               QStringLiteral("No answer: check the cable, port, address and baud rate")}};

struct SwitchCase {
    const char* name;
    quint8 from;
    bool portReachable;
};

void PrintTo(const SwitchCase& c, std::ostream* os)
{
    *os << c.name;
}

class StatusBarLanguage : public ::testing::TestWithParam<SwitchCase>, protected ShellFixture {
protected:
    void SetUp() override { SetUpShell(); }
    void TearDown() override { TearDownShell(); }

    void ExpectLanguage(const StatusWords& words, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_TRUE(words.comm.contains(label("LabelStatusBarComm"))) << label("LabelStatusBarComm").toStdString();
        EXPECT_TRUE(label("LabelStatusBarModel").startsWith(words.modelPrefix)) << label("LabelStatusBarModel").toStdString();
        EXPECT_TRUE(words.system.contains(label("LabelStatusBarSystem"))) << label("LabelStatusBarSystem").toStdString();
    }
};

TEST_P(StatusBarLanguage, AllThreeFieldsSwitchAtOnceAndStaySwitched)
{
    const SwitchCase& c = GetParam();
    startLoad(QString(), c.from == 0 ? 0 : 1);
    createForm();
    form->show();
    ASSERT_TRUE(waitForLink());
    const StatusWords& before = c.from == 0 ? kChinese : kEnglish;
    const StatusWords& after = c.from == 0 ? kEnglish : kChinese;
    ASSERT_TRUE(DelayMsUntil([&] { return label("LabelStatusBarComm") == before.comm[0]; }, 3000));
    ExpectLanguage(before, "connected, before the switch");
    ASSERT_NE(label("LabelStatusBarSystem"), QString());

    SysConfigValues values = SysConfigValuesFromSystemPara();
    values.AutoDetectLanguage = false;
    values.ManualChinese = c.from != 0;
    if (!c.portReachable)
        values.CommPortText = folder.filePath(QStringLiteral("no-such-port"));
    sim->clearLog();
    ASSERT_TRUE(ApplySysConfig(values, *form));
    ExpectLanguage(after, "at once");
    EXPECT_NE(label("LabelStatusBarSystem"), QString()) << "the normal text is switched, not dropped";

    // Replies go on until the reconnection; then the new port is tried. The reconnection
    // is held back until a reply has come in after the switch, so the check below
    // always follows one.
    form->Link().TimerSetCommPara.stop();
    QSignalSpy readings(&form->Link(), &LoadLink::readingDecoded);
    ASSERT_TRUE(readings.wait(3000)) << "no reply after the switch";
    ExpectLanguage(after, "after more replies");
    form->Link().TimerSetCommPara.start();
    if (c.portReachable) {
        ASSERT_TRUE(sim->waitFor([](const QList<SimRequest>& log) {
            for (const SimRequest& r : log)
                if (r.function == 0x03 && r.start == 0x0B04 && r.count == 3)
                    return true;
            return false;
        }, 3000)) << "the link did not reconnect";
        ASSERT_TRUE(waitForLink());
    } else {
        ASSERT_TRUE(DelayMsUntil([this] { return !shown.empty(); }, 3000)) << "the missing port is reported";
    }
    EXPECT_TRUE(DelayMsUntil([&] { return label("LabelStatusBarComm") == after.comm.value(c.portReachable ? 0 : 1); }, 3000))
        << label("LabelStatusBarComm").toStdString();
    ExpectLanguage(after, "after the reconnection");
}

const SwitchCase kSwitches[] = {
    {"ChineseToEnglishPortReachable", 0, true},
    {"ChineseToEnglishPortMissing", 0, false},
    {"EnglishToChinesePortReachable", 1, true},
    {"EnglishToChinesePortMissing", 1, false},
};

INSTANTIATE_TEST_SUITE_P(BothDirections, StatusBarLanguage, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

} // namespace
