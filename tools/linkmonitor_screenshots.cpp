// Saves pictures of the Communication window, in English and in Chinese, into the folder
// given: a few hundred frames of a session with every kind of row (readings, a write and
// its acknowledgement, an exception reply, a time-out, bytes with a bad CRC), the
// counters they make, and the last of them in view.
//   tool_linkmonitor_screenshots <folder>
// Writes comm_monitor_en.png and comm_monitor_zh.png.
#include "link/LinkMonitor.h"
#include "link/RequestFrames.h"
#include "link/codec/FrameCodec.h"
#include "linkmonitor/CommMonitorForm.h"

#include "tools/ScreenshotTool.h"

#include <QApplication>
#include <QDir>
#include <clocale>
#include <cstdio>

namespace {

// One round of the session: ten rows.
void FeedSession(LinkMonitor& m, double& t)
{
    const QByteArray readUI = ReadRegistersFrame(1, LoadMap::RegReadings, 4);
    const QByteArray readings = FrameWithCrc({0x01, 0x03, 0x08, 0x41, 0x48, 0, 0, 0x3F, 0x80, 0, 0});
    const auto answered = [&](const QByteArray& request, const QByteArray& reply) {
        m.requestSent(request, t += 10);
        m.frameReceived(reply, t += 2);
        m.requestEnded(RequestResult::Done, 0, t);
    };
    answered(readUI, readings);
    answered(CommandFrame(1, LoadCommand::InputOn), FrameWithCrc({0x01, 0x10, 0x0A, 0x00, 0x00, 0x01}));
    m.requestSent(LimitsFrame(1, 120, 30, 150), t += 10);
    m.frameReceived(FrameWithCrc({0x01, 0x90, 0x03}), t += 3);
    m.requestEnded(RequestResult::Exception, 3, t += 300);
    m.requestSent(readUI, t += 10);
    m.requestEnded(RequestResult::TimedOut, 0, t += 300);
    m.requestSent(readUI, t += 10);
    m.frameReceived(readings.left(12) + char(0), t += 2);
    m.requestEnded(RequestResult::TimedOut, 0, t += 300);
}

} // namespace

int main(int argc, char** argv)
{
    PreferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<QDir> picked = ScreenshotFolder(argc, argv);
    if (!picked)
        return 2;
    const QDir& folder = *picked;
    LinkMonitor monitor;
    double t = 0;
    for (int i = 0; i < 31; ++i)
        FeedSession(monitor, t);
    TCommMonitorForm form(monitor);
    form.resize(1100, 680);
    form.show();
    bool ok = true;
    for (quint8 language : {quint8(1), quint8(0)}) {
        form.ChangeLanguage(language);
        form.Refresh();
        QApplication::processEvents();
        ok = SaveWindowPicture(form, folder, language == 0 ? QStringLiteral("comm_monitor_zh.png") : QStringLiteral("comm_monitor_en.png"))
             && ok;
    }
    return ok ? 0 : 1;
}
