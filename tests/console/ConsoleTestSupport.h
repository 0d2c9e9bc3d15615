#pragma once
// The console as the main window builds it (view, controller, link), with the link's
// port opened on a FakeLoad, a fresh shared state, a temporary parameter file and
// message boxes recorded instead of shown.

#include "FakeLoad.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "console/ModeController.h"
#include "link/LoadLink.h"
#include "link/codec/FrameCodec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace consoletest {

struct ShownMessage {
    MessageKind kind;
    QString text;
};

// A read-registers reply (address 1) with the voltage and current of a reading.
inline QByteArray ReadingReply(double volts, double amps)
{
    QByteArray frame;
    frame.append(char(0x01)).append(char(0x03)).append(char(8));
    AppendFloat(frame, volts);
    AppendFloat(frame, amps);
    AppendCrc(frame);
    return frame;
}

class ConsoleFixture : public ::testing::Test {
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
            messages.push_back({kind, text});
            return MessageAnswer::Ok;
        });
        ASSERT_TRUE(load.IsValid());
        SystemPara.CommPort = load.SlavePath();
        link = std::make_unique<LoadLink>();
        view = std::make_unique<ConsoleView>();
        view->resize(1200, 700);
        controller = std::make_unique<ConsoleController>(*link, *view);
        controller->SetLoadOperationMode(LoadStatus.Mode);
    }

    void TearDown() override
    {
        controller.reset();
        view.reset();
        link.reset();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
    }

    // Opens the port on the fake load (no start-up sequence, no polling).
    void Connect()
    {
        QString error;
        ASSERT_TRUE(link->OpenCommPort(&error)) << error.toStdString();
        CommOK = true;
    }

    ModeController& modes() { return controller->Modes(); }

    // Sets a mode's set value and shows the console in that mode, without sending.
    void ShowMode(int mode, double setValue)
    {
        PresetFor(LoadStatus, mode) = setValue;
        controller->SetLoadOperationMode(mode);
        CwRearmPending = false;
    }

    // Feeds one reading reply to the dispatcher as if the port had delivered it.
    void FeedReading(double volts, double amps)
    {
        AwaitingReply = 2;
        link->CommLoadReceiveData(ReadingReply(volts, amps));
    }

    QTemporaryDir dir;
    FakeLoad load;
    std::unique_ptr<LoadLink> link;
    std::unique_ptr<ConsoleView> view;
    std::unique_ptr<ConsoleController> controller;
    std::vector<ShownMessage> messages;
};

} // namespace consoletest
