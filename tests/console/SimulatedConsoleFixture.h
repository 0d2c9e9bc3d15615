#pragma once
// The console as the main window builds it (view, controller, link) on the simulated load
// behind a real pseudo-terminal: a fresh shared state, a temporary parameter file, English
// texts, and message boxes recorded instead of shown.

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "control/ConsoleFlags.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class SimulatedConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ResetConsoleFlags();
        ASSERT_TRUE(dir.isValid());
        IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
        ResistanceUnit = QStringLiteral("Oh");
        UILanguage = 1;
        SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            messages << text;
            return kind == MessageKind::Confirmation ? confirmAnswer : MessageAnswer::Ok;
        });
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        SystemPara.CommPort = sim.portPath();
        link = std::make_unique<LoadLink>();
        view = std::make_unique<ConsoleView>();
        controller = std::make_unique<ConsoleController>(*link, *view);
        controller->SetLoadOperationMode(LoadStatus.Mode);
    }
    void TearDown() override
    {
        PollEnabled = false;
        AppClosing = true;
        controller.reset();
        view.reset();
        link.reset();
        sim.stop();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
    }
    // Starts the link as the main window does and waits until the load answers, with no
    // message shown on the way.
    void ConnectToLoad()
    {
        link->InitCommPara();
        // On a busy machine a reply can miss its time-out; the link then retries the start-up by itself.
        ASSERT_TRUE(DelayMsUntil([] { return CommOK; }, 5000));
        ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    }

    QTemporaryDir dir;
    LoadSimulator sim;
    std::unique_ptr<LoadLink> link;
    std::unique_ptr<ConsoleView> view;
    std::unique_ptr<ConsoleController> controller;
    QStringList messages;
    MessageAnswer confirmAnswer = MessageAnswer::No;   // how questions are answered
};
