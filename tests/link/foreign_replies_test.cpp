// Replies that are not the load's: a frame with a valid CRC from another slave address,
// or with a byte count that does not fit its function code. The link must treat them as
// noise at the wire: no connection, no decoded values, nothing written to the parameter
// file. The peer is the simulated load's own slave logic behind a raw pseudo-terminal,
// so every request gets its real answer, changed only as each case says.
#include "LinkTestSupport.h"
#include "RawPty.h"

#include "app/IniFile.h"
#include "app/Waits.h"
#include "link/LoadLink.h"
#include "sim/LoadModel.h"
#include "sim/ModbusSlave.h"

#include <QFile>
#include <QTimer>
#include <functional>

using namespace linktest;

namespace {

// The load's real answer to `request`, after `change` has had its way (the CRC is made
// valid again afterwards).
class ChangedReplies {
public:
    ChangedReplies(RawPty& pty, std::function<void(QByteArray&)> change)
        : pty_(pty), change_(std::move(change))
    {
        poll_.setInterval(2);
        QObject::connect(&poll_, &QTimer::timeout, [this] { Serve(); });
        poll_.start();
    }

private:
    void Serve()
    {
        pending_ += pty_.ReadAvailable();
        for (;;) {
            if (pending_.size() < 8)
                return;
            const int length = quint8(pending_[1]) == 0x10 ? 9 + quint8(pending_[6]) : 8;
            if (pending_.size() < length)
                return;
            const QByteArray frame = pending_.left(length);
            pending_.remove(0, length);
            QByteArray reply = ServeFrame(frame, quint8(frame[0]), model_).reply;
            if (reply.isEmpty())
                continue;
            reply.chop(2);
            change_(reply);
            AppendCrc(reply);
            pty_.Write(reply);
        }
    }

    RawPty& pty_;
    std::function<void(QByteArray&)> change_;
    LoadModel model_;
    QTimer poll_;
    QByteArray pending_;
};

struct ForeignCase {
    const char* name;
    std::function<void(QByteArray&)> change;
    bool connects;
};

void PrintTo(const ForeignCase& c, std::ostream* os)
{
    *os << c.name;
}

const ForeignCase kCases[] = {
    {"TheLoadItself", [](QByteArray&) {}, true},
    {"EveryReplyFromAddress7", [](QByteArray& r) { r[0] = char(7); }, false},
    {"ReadReplyCountOneTooMany", [](QByteArray& r) {
         if (quint8(r[1]) == 0x03 || quint8(r[1]) == 0x01)
             r[2] = char(quint8(r[2]) + 1);
     }, false},
    {"ReadReplyWithAByteMore", [](QByteArray& r) {
         if (quint8(r[1]) == 0x03 || quint8(r[1]) == 0x01)
             r.append(char(0));
     }, false},
};

class ForeignReplies : public LinkFixture, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignReplies, AreNotTakenAsTheLoads)
{
    RawPty pty;
    ASSERT_TRUE(pty.IsValid());
    ChangedReplies peer(pty, GetParam().change);
    SystemPara.CommPort = pty.SlavePath();
    SystemPara.LoadAddress = 1;
    SystemPara.CC.MAX = 7.5;   // differs from the load's own limits
    LoadLink link;

    link.InitCommPara();
    if (GetParam().connects)
        DelayMsUntil([] { return CommOK && PollEnabled; }, 3000);
    else
        DelayMs(100);   // no late reply makes it connect after all

    EXPECT_EQ(CommOK, GetParam().connects);
    EXPECT_EQ(LoadStatus.ModelIndex >= 0, GetParam().connects);
    EXPECT_EQ(bool(PollEnabled), GetParam().connects);
    if (!GetParam().connects) {
        EXPECT_DOUBLE_EQ(SystemPara.CC.MAX, 7.5) << "limits taken from a reply that is not the load's";
        EXPECT_FALSE(QFile::exists(IniPath)) << "the parameter file was written";
    } else {
        EXPECT_NE(SystemPara.CC.MAX, 7.5);
        EXPECT_TRUE(IniFile(IniPath).HasKey(QStringLiteral("SystemPara"), QStringLiteral("CC_MAX")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignReplies, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

} // namespace
