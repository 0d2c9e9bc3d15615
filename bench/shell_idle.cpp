// CPU time the idle program uses: the main window shown, no port to talk to, 10 seconds
// of the event loop. Prints user and system CPU seconds and the share of one core.
#include "bench/BenchApplication.h"
#include "bench/BenchMeasures.h"
#include "app/DataStru.h"
#include "app/Messages.h"
#include "shell/MainForm_unit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    BenchApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;

    TMainForm form;
    // No port: the first connection attempt fails once; its message is only counted here.
    int messages = 0;
    SetMessageHandler([&](MessageKind, const QString&, const QString&) { ++messages; return MessageAnswer::Ok; });
    SystemPara.CommPort = QStringLiteral("/dev/taurex-no-such-port");
    form.show();

    // Let start-up and the failed connection attempt settle before measuring.
    double cpuStart = 0;
    QElapsedTimer wall;
    QTimer::singleShot(1000, &app, [&] {
        cpuStart = CpuSeconds();
        wall.start();
        QTimer::singleShot(seconds * 1000, &app, [&] {
            const double cpu = CpuSeconds() - cpuStart;
            const double elapsed = wall.elapsed() / 1000.0;
            std::printf("idle main window, no port: %.1f s wall, %.3f s CPU, %.2f %% of one core (messages shown: %d)\n",
                        elapsed, cpu, 100.0 * cpu / elapsed, messages);
            form.close();
            app.quit();
        });
    });
    return app.exec();
}
