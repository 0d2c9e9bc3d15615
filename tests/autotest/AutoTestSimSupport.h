#pragma once
// The Go/NoGo test engine against the simulated load, headless: the link opened on the
// simulator through the real serial path, the console as the main window builds it, the
// table model, and a result sink and main window stand-in that record what they get.

#include "tests/support/FeatureTestState.h"
#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "autotest/AutoTestConsole.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/TestResultSink.h"
#include "autotest/TestTableModel.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "control/FeatureHost.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"
#include "tests/support/RecordingHost.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace autotesttest {

struct Shown {
    MessageKind kind;
    QString text;
};

// The writes among the load's requests: "CMD 42", "FLOAT 0A01 2.5", "CCBLOCK 2"; the
// polling reads are left out.
inline QStringList Writes(const QList<SimRequest>& requests)
{
    QStringList writes;
    for (const SimRequest& r : requests) {
        if (r.function != 0x10)
            continue;
        if (r.start == 0x0A00 && r.count == 1)
            writes << QStringLiteral("CMD %1").arg(r.commandCode);
        else if (r.start == 0x0A00 && r.count == 3)
            writes << QStringLiteral("CCBLOCK %1").arg(double(r.floatAt(1)));
        else
            writes << QStringLiteral("FLOAT %1 %2").arg(r.start, 4, 16, QLatin1Char('0')).toUpper().arg(double(r.floatAt(0)));
    }
    return writes;
}

class RecordingSink : public TestResultSink {
public:
    struct Save {
        QString database;
        QVector<AutoTestResultRow> rows;
        QDateTime savedAt;
    };
    SaveResult StoreTestRows(const QString& databaseName, const QVector<AutoTestResultRow>& rows,
                             const QDateTime& savedAt) override
    {
        saves.push_back({databaseName, rows, savedAt});
        return outcome;
    }
    SaveResult outcome = SaveResult::Saved;
    std::vector<Save> saves;
};

using testsupport::RecordingHost;

// Fresh shared state, a temporary parameter file, English texts, message boxes recorded.
class AutoTestStateFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetFeatureTestState(dir);
        SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            shown.push_back({kind, text});
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
        ResetFeatureParaState();
    }

    QTemporaryDir dir;
    std::vector<Shown> shown;
};

class EngineOnSimulator : public AutoTestStateFixture {
protected:
    void SetUp() override
    {
        AutoTestStateFixture::SetUp();
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        SystemPara.CommPort = sim.portPath();
        link = std::make_unique<LoadLink>();
        view = std::make_unique<ConsoleView>();
        controller = std::make_unique<ConsoleController>(*link, *view);
        controller->SetLoadOperationMode(LoadStatus.Mode);
        console = std::make_unique<ConsoleForAutoTest>(*controller);
        engine = std::make_unique<AutoTestEngine>(*link, model, *console, &host, &sink);
    }
    void TearDown() override
    {
        PollEnabled = false;
        AppClosing = true;
        engine.reset();
        console.reset();
        controller.reset();
        view.reset();
        link.reset();
        sim.stop();
        AutoTestStateFixture::TearDown();
    }
    void Connect()
    {
        link->InitCommPara();
        // On a busy machine a reply can miss its time-out; the link then retries the start-up by itself.
        ASSERT_TRUE(DelayMsUntil([] { return CommOK; }, 5000));
    }
    // One step of the table: mode, set value, measured item, maximum, minimum, delay.
    void SetRow(int step, const QString& mode, const QString& set, const QString& item, const QString& max,
                const QString& min, const QString& delay)
    {
        if (model.StepCount() < step)
            model.SetStepCount(step);
        const QString cells[] = {mode, set, item, QString(), max, min, delay};
        for (int column = TestColMode; column <= TestColDelay; ++column)
            if (column != TestColActual)
                model.SetCell(step, column, cells[column - 1]);
    }
    // The writes once the console's hand-back (its CC value) has reached the load: on a
    // busy machine the last request may still be on its way when the engine is done.
    QStringList WritesAfterHandBack()
    {
        sim.waitFor([](const QList<SimRequest>& log) {
            const QStringList writes = Writes(log);
            return !writes.isEmpty() && writes.last().startsWith(QLatin1String("CCBLOCK"));
        }, 3000);
        return Writes(sim.requests());
    }
    bool WaitIdle(int ms = 10000)
    {
        return DelayMsUntil([&] { return engine->CurrentActivity() == AutoTestEngine::Activity::Idle; }, ms);
    }

    LoadSimulator sim;
    std::unique_ptr<LoadLink> link;
    std::unique_ptr<ConsoleView> view;
    std::unique_ptr<ConsoleController> controller;
    std::unique_ptr<ConsoleForAutoTest> console;
    TestTableModel model;
    RecordingSink sink;
    RecordingHost host;
    std::unique_ptr<AutoTestEngine> engine;
};

} // namespace autotesttest
