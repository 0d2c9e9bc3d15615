#pragma once
// The LIST program as the main window composes it, without the main window: the console
// (view, controller, link), the program editor following the console's mode, the run
// engine, and a host that records the window lock and drives a real progress gauge.
// Message boxes are recorded; the parameter file lives in a temporary folder.

#include "tests/support/FeatureTestState.h"
#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "control/FeatureHost.h"
#include "console/ProgressGauge.h"
#include "link/LoadLink.h"
#include "program/ProgramEditor.h"
#include "program/ProgramModeHandOver.h"
#include "program/ProgramRunEngine.h"
#include "program/ProgramTableModel.h"
#include "sim/LoadSimulator.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SimWire.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

namespace programtest {

struct Step {
    QString set;
    QString delay;
};

// Records what a feature asks of the main window, and shows the gauge as the main window
// does (its percent per call).
class RecordingHost : public testsupport::RecordingHost {
public:
    void SetGaugeProgressPara(bool visible, double fraction) override
    {
        testsupport::RecordingHost::SetGaugeProgressPara(visible, fraction);
        gauge.SetProgress(visible, fraction);
        gaugeShown.push_back({visible, gauge.Percent()});
    }
    ProgressGauge gauge;
    std::vector<std::pair<bool, int>> gaugeShown;   // (visible, percent) per call
};

// The console and the program without a load; tests that need one add it.
class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetFeatureTestState(dir);
        SetMessageHandler([this](MessageKind, const QString&, const QString& text) {
            messages << text;
            return MessageAnswer::Ok;
        });
        link = std::make_unique<LoadLink>();
        view = std::make_unique<ConsoleView>();
        controller = std::make_unique<ConsoleController>(*link, *view);
        editor = std::make_unique<ProgramEditor>(ProgramPara);
        ConnectProgramToModes(controller->Modes(), *editor);
        engine = std::make_unique<ProgramRunEngine>(*editor, *link, host);
        controller->SetLoadOperationMode(LoadStatus.Mode);
    }

    void TearDown() override
    {
        PollEnabled = false;
        AppClosing = true;
        engine.reset();
        editor.reset();
        controller.reset();
        view.reset();
        link.reset();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
        ResetFeatureParaState();
    }

    ProgramTableModel& model() { return editor->Model(); }

    // Makes the table on show exactly these steps.
    void FillProgram(const std::vector<Step>& steps)
    {
        editor->bsComboBoxProgramStepTotalChange(int(steps.size()) - 1);
        for (int i = 0; i < int(steps.size()); ++i) {
            model().SetText(i + 1, ProgramTableModel::ColumnSet, steps[i].set);
            model().SetText(i + 1, ProgramTableModel::ColumnDelay, steps[i].delay);
        }
    }

    // The texts of column `column` of every step.
    QStringList Column(int column)
    {
        QStringList texts;
        for (int step = 1; step <= model().StepCount(); ++step)
            texts << model().Text(step, column);
        return texts;
    }

    QTemporaryDir dir;
    RecordingHost host;
    std::unique_ptr<LoadLink> link;
    std::unique_ptr<ConsoleView> view;
    std::unique_ptr<ConsoleController> controller;
    std::unique_ptr<ProgramEditor> editor;
    std::unique_ptr<ProgramRunEngine> engine;
    QStringList messages;
};

// A write the load received: what it was and when (ms since the simulator started).
using WireWrite = simwire::TimedWrite;

// The register writes among the load's requests, as "CCBLOCK 1.5", "FLOAT 0A03 12",
// "CMD 2"; the polling reads and the coil writes of the link's start-up are left out.
inline std::vector<WireWrite> Writes(const QList<SimRequest>& requests)
{
    std::vector<WireWrite> writes = simwire::TimedWrites(requests);
    std::erase_if(writes, [](const WireWrite& w) { return w.text.startsWith(QLatin1String("COIL")); });
    return writes;
}

inline QStringList Texts(const std::vector<WireWrite>& writes)
{
    QStringList texts;
    for (const WireWrite& w : writes)
        texts << w.text;
    return texts;
}

// The program against the simulated load, connected through the real port path with
// polling running, in CC mode (one request per set value).
class ProgramOnLoad : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        SystemPara.CommPort = sim.portPath();
        sim.editState([](SimLoadState& s) {
            s.mode = SimMode::CC;
            s.setCurrent = 0;
        });
        link->InitCommPara();
        // On a busy machine a reply can miss its time-out; the link then retries the start-up by itself.
        ASSERT_TRUE(DelayMsUntil([] { return CommOK; }, 5000));
        ASSERT_EQ(LoadStatus.Mode, ModeCC);
        ASSERT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    }
    void TearDown() override
    {
        if (engine)
            engine->ButtonProgramStopClick();
        ProgramFixture::TearDown();
        sim.stop();
    }

    // Puts a read on the line and returns when the load logged it: the returned time
    // (the simulator's clock) marks "now" for schedules measured from the request log.
    double MarkNow()
    {
        sim.clearLog();
        const bool poll = PollEnabled;
        PollEnabled = false;
        WaitReply(200);
        sim.clearLog();
        link->SendLoadReadModeAndMODEL(200);
        PollEnabled = poll;
        const QList<SimRequest> log = sim.requests();
        return log.isEmpty() ? 0 : log.last().timeMs;
    }

    LoadSimulator sim;
};

} // namespace programtest
