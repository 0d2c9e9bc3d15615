#pragma once
// The real main window connected to the simulated load at 115200-baud wire timing, in a
// temporary program folder, with the load's input on: what the CPU benchmarks measure.
// Message boxes are printed instead of shown.

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "shell/MainForm_unit.h"
#include "sim/LoadSimulator.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

class BenchConnectedWindow {
public:
    // Starts the load and the window; false (with the reason printed) when either fails.
    bool start()
    {
        SimConfig config;
        config.baud = 115200;
        sim = std::make_unique<LoadSimulator>(config);
        QString error;
        if (!sim->start(&error)) {
            std::printf("the simulated load did not start: %s\n", qPrintable(error));
            return false;
        }
        QFile ini(folder.filePath(QStringLiteral("syscfg.ini")));
        ini.open(QIODevice::WriteOnly);
        ini.write(QStringLiteral("[SystemPara]\r\nCommPort=%1\r\nCommBaud=115200\r\nAutoDetectLanguage=0\r\nManualLanguage=1\r\n")
                      .arg(sim->portPath())
                      .toUtf8());
        ini.close();
        SetMessageHandler([](MessageKind, const QString&, const QString& text) {
            std::printf("message: %s\n", qPrintable(text));
            return MessageAnswer::Ok;
        });
        form = std::make_unique<TMainForm>(folder.path());
        form->resize(1400, 900);
        form->show();
        if (!DelayMsUntil([] { return CommOK && PollEnabled; }, 10000)) {
            std::printf("the program did not connect\n");
            return false;
        }
        sim->setInputOn(true);
        return true;
    }

    QTemporaryDir folder;
    std::unique_ptr<LoadSimulator> sim;
    std::unique_ptr<TMainForm> form;
};
