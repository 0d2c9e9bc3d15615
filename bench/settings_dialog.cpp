// Prints how long the settings dialog takes to open (build, fill, list this machine's
// serial ports) and to confirm (store in memory, write the parameter file), averaged
// over repeated runs on the offscreen platform.

#include "bench/BenchApplication.h"
#include "app/DataStru.h"
#include "console/settings/ComPortList.h"
#include "console/settings/SysConfigHost.h"
#include "console/settings/SysConfig_Unit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Its overrides do nothing and CommLink returns null, so the dialog is built and confirmed with no
// connected load.
class QuietHost : public SysConfigHost {
public:
    void SetCurveLineWidth() override {}
    void ChangeLanguage(quint8) override {}
    void SetLoadOperationMode(int) override {}
    LoadLink* CommLink() override { return nullptr; }
};

} // namespace

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    QTemporaryDir folder;
    // Points the parameter file into a temporary folder, so each confirm writes there and the file
    // is removed at exit.
    IniPath = folder.filePath(QStringLiteral("syscfg.ini"));
    QuietHost host;
    constexpr int runs = 50;

    QElapsedTimer clock;
    clock.start();
    // Listed once on its own to time the port enumeration apart from the dialog.
    const QList<PortBusKind> ports = SystemSerialPorts();
    const double listMs = clock.nsecsElapsed() / 1e6;

    qint64 openNs = 0, confirmNs = 0;
    for (int i = 0; i < runs; ++i) {
        clock.restart();
        TSysConfigForm form(host);
        form.show();
        // Stops the periodic enumeration and calls its handler directly, so each timed open
        // includes exactly one port listing.
        form.TimerEnumComPorts.stop();
        form.TimerEnumComPortsTimer();
        // Lets the shown dialog lay itself out and paint before the time is read.
        QApplication::processEvents();
        openNs += clock.nsecsElapsed();

        clock.restart();
        // Timed apart from the open, from the form's current field values.
        ApplySysConfig(form.FieldValues(), host);
        confirmNs += clock.nsecsElapsed();
    }
    std::printf("serial ports listed: %lld in %.2f ms\n", static_cast<long long>(ports.size()), listMs);
    QStringList names;
    QList<PortBusKind> known;
    // Only ports with a known bus kind are passed as the second list, for their labels.
    for (const PortBusKind& port : ports) {
        names << port.Name;
        if (!port.BusKind.isEmpty())
            known << port;
    }
    for (const QString& label : ComPortLabels(names, known))
        std::printf("  %s\n", qPrintable(label));
    std::printf("open dialog (build, fill, list ports, first paint): %.2f ms average over %d\n",
                openNs / 1e6 / runs, runs);
    std::printf("confirm (store, write parameter file): %.3f ms average over %d\n", confirmNs / 1e6 / runs, runs);
    return 0;
}
