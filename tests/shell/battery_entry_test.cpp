// The battery window as the main window opens and closes it, and a termination signal
// that arrives during a discharge run: every logged row stays in the result file (read
// with plain SQL) and the load ends with its input off and under panel control.

#include "app/DataStru.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "battery/BatteryRunEngine.h"
#include "battery/BatteryStepModel.h"
#include "battery/BatteryTest_Unit.h"
#include "control/ConsoleFlags.h"
#include "shell/MainForm_unit.h"
#include "shell/TerminationSignals.h"
#include "sim/LoadSimulator.h"

#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Counts the rows of TestBattery in the file at path, or returns -1 if the file will not open or
// the query fails, so an unreadable file is told apart from an empty table. A fresh UUID is used
// as the connection name so it cannot clash with any connection the program already holds.
int StoredRows(const QString& path)
{
    int rows = -1;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT COUNT(*) FROM TestBattery")) && q.next())
                rows = q.value(0).toInt();
        }
    }
    // The block above has already destroyed db and q; Qt wants every handle to a connection gone
    // before removeDatabase drops it.
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Each test gets a simulated battery load and a syscfg.ini in a temporary folder. Every message is
// recorded in shown and answered Ok, so no dialog blocks a test.
class BatteryEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ResetConsoleFlags();
        ASSERT_TRUE(folder.isValid());
        SetMessageHandler([this](MessageKind, const QString&, const QString& text) {
            shown << text;
            return MessageAnswer::Ok;
        });
        // The battery kind of simulated device is used instead of the default that LoadSimulator
        // is built with in the other fixtures.
        SimConfig config;
        config.device = SimDefaultDevice(SimDeviceKind::Battery);
        sim = std::make_unique<LoadSimulator>(config);
        ASSERT_TRUE(sim->start());
        IniFile ini(folder.filePath(QStringLiteral("syscfg.ini")));
        ini.WriteString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), sim->portPath());
        ini.WriteString(QStringLiteral("SystemPara"), QStringLiteral("AutoDetectLanguage"), QStringLiteral("0"));
        ini.WriteString(QStringLiteral("SystemPara"), QStringLiteral("ManualLanguage"), QStringLiteral("1"));
        // An hour-long discharge at 1 A, logged every second.
        const QString section = QStringLiteral("BatteryTestPara");
        ini.WriteString(section, QStringLiteral("CheckSafeVoltage"), QStringLiteral("0"));
        ini.WriteString(section, QStringLiteral("CheckRunTime"), QStringLiteral("1"));
        ini.WriteString(section, QStringLiteral("RunTimeH"), QStringLiteral("1"));
        ini.WriteString(section, QStringLiteral("TestStepTotal"), QStringLiteral("1"));
        ini.WriteString(section, QStringLiteral("Grd0_1"), QStringLiteral("1"));
        ini.WriteString(section, QStringLiteral("Grd1_1"), QStringLiteral("60"));
        // The form is built only after syscfg.ini is complete, because the first test expects the
        // window's step table to come from this file.
        form = std::make_unique<TMainForm>(folder.path());
        form->show();
        // Tests start only once the link is up and polling runs, so every request they check goes
        // over a live connection.
        ASSERT_TRUE(DelayMsUntil([] { return CommOK && PollEnabled; }, 5000));
    }
    void TearDown() override
    {
        form.reset();
        sim->stop();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
    }

    // Clicks the battery button; `inside` runs while the modal window is open.
    void WithBatteryWindow(const std::function<void(TBatteryTestForm&)>& inside)
    {
        // The button is found by its object name and must be visible, so the test clicks what an
        // operator could click.
        auto* button = form->findChild<QPushButton*>(QStringLiteral("ImageButtonSystemBattery"));
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isVisible());
        bool ran = false;
        // A zero-delay single shot queues this callback. Since click() then runs the modal
        // window's own event loop, the callback fires inside that loop while the window is open. A
        // failed ASSERT here only leaves the lambda, and ran stays false.
        QTimer::singleShot(0, form.get(), [&] {
            ASSERT_NE(form->BatteryForm(), nullptr);
            ran = true;
            inside(*form->BatteryForm());
        });
        button->click();   // returns when the window has closed
        EXPECT_TRUE(ran);
        EXPECT_EQ(form->BatteryForm(), nullptr) << "destroyed when it closed";
    }

    QTemporaryDir folder;
    std::unique_ptr<LoadSimulator> sim;
    std::unique_ptr<TMainForm> form;
    QStringList shown;
};

} // namespace

TEST_F(BatteryEntryTest, TheBatteryButtonOpensTheWindowModallyInTheLanguageOfTheProgram)
{
    WithBatteryWindow([](TBatteryTestForm& battery) {
        EXPECT_TRUE(battery.isModal());
        EXPECT_EQ(battery.windowTitle(), QStringLiteral("Battery Discharge"));
        EXPECT_EQ(battery.Steps().CellText(1, 0), QStringLiteral("1")) << "its settings come from the parameter file";
        battery.ButtonCancelClick();
    });
}

TEST_F(BatteryEntryTest, ASigtermDuringARunLeavesEveryLoggedRowAndTheInputOff)
{
    // The handler is bound to this form and lives until the end of the test, so the raise below
    // goes through it.
    TerminationSignals signalHandling(*form);
    ASSERT_TRUE(signalHandling.IsInstalled());
    int rowsLogged = 0;
    WithBatteryWindow([&](TBatteryTestForm& battery) {
        battery.ButtonStartClick();
        ASSERT_TRUE(BatteryTestRunning);
        // Waiting for at least three written rows ensures there is logged data whose survival can
        // be checked.
        ASSERT_TRUE(DelayMsUntil([&] { return battery.Engine().RowsWritten() >= 3; }, 8000));
        // With the log cleared, everything checked below was sent after the signal.
        sim->clearLog();
        ::raise(SIGTERM);
        ASSERT_TRUE(DelayMsUntil([&] { return !form->isVisible(); }, 5000)) << "the program did not close";
        EXPECT_FALSE(battery.isVisible());
        EXPECT_FALSE(BatteryTestRunning);
        // The count is read here because the battery window is gone once WithBatteryWindow
        // returns.
        rowsLogged = battery.Engine().RowsWritten();
    });
    EXPECT_GE(rowsLogged, 3);
    // The file must hold exactly the rows the engine counted, so nothing is lost and nothing extra
    // is written during the shutdown.
    EXPECT_EQ(StoredRows(folder.filePath(QStringLiteral("Battery/Sample1.db"))), rowsLogged);
    EXPECT_FALSE(sim->state().inputOn);
    EXPECT_FALSE(sim->state().remote);
    // Input off, then the load back to its panel; nothing after.
    const QList<SimRequest> log = sim->requests();
    ASSERT_FALSE(log.isEmpty());
    // This keeps the index of the last request with command code 43, which must exist because the
    // log was cleared just before the signal.
    qsizetype inputOff = -1;
    for (qsizetype i = 0; i < log.size(); ++i)
        if (log[i].commandCode == 43)
            inputOff = i;
    ASSERT_GE(inputOff, 0);
    EXPECT_EQ(log.last().function, 0x05);
    EXPECT_EQ(log.last().start, 0x0500);
    // On failure the messages are printed joined by '|'.
    EXPECT_TRUE(shown.isEmpty()) << shown.join(QLatin1Char('|')).toStdString();
}

TEST_F(BatteryEntryTest, ASigtermDuringTheStartSequenceClosesOnceTheStartHasEnded)
{
    TerminationSignals signalHandling(*form);
    WithBatteryWindow([&](TBatteryTestForm& battery) {
        sim->clearLog();
        bool raised = false;
        // The signal arrives while the start waits for the load, after the capacity reset.
        QObject::connect(sim.get(), &LoadSimulator::requestServed, &battery, [&] {
            const QList<SimRequest> log = sim->requests();
            if (raised || log.isEmpty() || log.first().start != 0x0A2E)
                return;
            raised = true;
            ::raise(SIGTERM);
        }, Qt::QueuedConnection);
        // The checks right after this call expect that it returns only once the start sequence has
        // ended.
        battery.ButtonStartClick();
        EXPECT_TRUE(raised);
        EXPECT_FALSE(BatteryTestRunning);
        ASSERT_TRUE(DelayMsUntil([&] { return !form->isVisible(); }, 5000)) << "the program did not close";
    });
    EXPECT_FALSE(BatteryTestRunning);
    EXPECT_FALSE(sim->state().inputOn);
    EXPECT_FALSE(sim->state().remote);
    // Requests with a negative commandCode are skipped, so commands holds only the codes actually
    // sent after clearLog.
    QList<int> commands;
    for (const SimRequest& r : sim->requests())
        if (r.commandCode >= 0)
            commands << r.commandCode;
    EXPECT_FALSE(commands.contains(42)) << "the input was never switched on";
    EXPECT_FALSE(commands.contains(38)) << "the load never started discharging";
    EXPECT_EQ(commands.last(), 43);
    EXPECT_EQ(sim->lastRequest().start, 0x0500) << "then back to panel control, nothing after";
}
