#pragma once
// The QuickSet page on a console connected to the simulated load through the real serial
// path: link start-up, polling and the dispatcher run as in the program. The main window
// is stood in for by a host that records the console lock and the progress gauge.

#include "tests/support/FeatureTestState.h"
#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "control/FeatureHost.h"
#include "console/ModeController.h"
#include "link/LoadLink.h"
#include "quick/QuickSetPage.h"
#include "sim/LoadSimulator.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SimWire.h"
#include "ui/MonitorPlot.h"

#include <QFrame>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace quicktest {

using testsupport::RecordingHost;
using simwire::WriteText;
using simwire::Writes;

class QuickPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetFeatureTestState(dir);
        SysDecimal = PreSysDecimal = QStringLiteral(".");
        SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            shown << text;
            if (kind != MessageKind::Confirmation)
                return MessageAnswer::Ok;
            if (answers.empty())
                return MessageAnswer::No;
            const MessageAnswer answer = answers.front();
            answers.pop_front();
            return answer;
        });
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        simStartedAt = std::chrono::steady_clock::now();
        SystemPara.CommPort = sim.portPath();
        link = std::make_unique<LoadLink>();
        window = std::make_unique<QWidget>();
        window->resize(1400, 900);
        auto* column = new QVBoxLayout(window.get());
        view = new ConsoleView(window.get());
        column->addWidget(view, 1);
        auto* pages = new QWidget(window.get());
        auto* row = new QHBoxLayout(pages);
        // Titled panels as the main window has them (a title, then a stretch), and the
        // I-V panel, hidden, without a layout of its own.
        for (QFrame** panel : {&hotKeyMain, &dynamicMain, &scanMain}) {
            *panel = new QFrame(pages);
            auto* box = new QVBoxLayout(*panel);
            box->addWidget(new QLabel(QStringLiteral("Title"), *panel));
            box->addStretch(1);
            row->addWidget(*panel);
        }
        ivMain = new QFrame(pages);
        row->addWidget(ivMain);
        ivMain->hide();
        column->addWidget(pages);
        controller = std::make_unique<ConsoleController>(*link, *view);
        page = std::make_unique<QuickSetPage>(*link, *controller, host,
                                              QuickSetPage::Panels{hotKeyMain, dynamicMain, scanMain, ivMain,
                                                                   {view->iPlotCurrent, view->iPlotVRP}});
        controller->SetLoadOperationMode(LoadStatus.Mode);
    }

    void TearDown() override
    {
        page->FormClosing();
        PollEnabled = false;
        AppClosing = true;
        page.reset();
        controller.reset();
        window.reset();
        link.reset();
        sim.stop();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
        ResetFeatureParaState();
    }

    // Runs the link's start-up against the simulated load; polling runs afterwards.
    void ConnectToLoad()
    {
        link->InitCommPara();
        // On a busy machine a reply can miss its time-out; the link then retries the start-up by itself.
        ASSERT_TRUE(DelayMsUntil([] { return CommOK; }, 5000));
        ASSERT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
    }

    // Switches the console to a mode the way the operator does (the load follows).
    void PickMode(int mode)
    {
        controller->Modes().OperationModeClick(mode);
    }

    // Now on the clock of the request log (milliseconds since the simulator started; the
    // simulator's own origin lies a few microseconds before simStartedAt).
    double SimNowMs() const
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - simStartedAt).count();
    }

    // The writes the load received since the log was last cleared.
    QStringList LoadWrites() const { return Writes(sim.requests()); }

    // Runs `action` on the next pass of the event loop (for answering a modal dialog).
    static void Soon(const std::function<void()>& action, int ms = 0) { QTimer::singleShot(ms, action); }

    QTemporaryDir dir;
    LoadSimulator sim;
    std::chrono::steady_clock::time_point simStartedAt;
    RecordingHost host;
    std::unique_ptr<LoadLink> link;
    std::unique_ptr<QWidget> window;
    ConsoleView* view = nullptr;
    QFrame* hotKeyMain = nullptr;
    QFrame* dynamicMain = nullptr;
    QFrame* scanMain = nullptr;
    QFrame* ivMain = nullptr;
    std::unique_ptr<ConsoleController> controller;
    std::unique_ptr<QuickSetPage> page;
    QStringList shown;
    std::deque<MessageAnswer> answers;
};

} // namespace quicktest
