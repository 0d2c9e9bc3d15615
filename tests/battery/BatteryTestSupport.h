#pragma once
// The battery window against the simulated load's battery: the real link through its
// pseudo-terminal, the console as the main window builds it (its set value is what a
// closing window sends back), a manual clock for the run and for the load's physics, the
// result store in a temporary program folder, and message boxes recorded.

#include "tests/support/FeatureTestState.h"
#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "battery/BatteryClock.h"
#include "battery/BatteryRowLog.h"
#include "battery/BatteryRunEngine.h"
#include "battery/BatteryStepModel.h"
#include "battery/BatteryTest_Unit.h"
#include "battery/BatteryWindowHost.h"
#include "console/ConsoleController.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"
#include "tests/support/SimWire.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// Texts in failure messages as texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(QStringLiteral(", ")).toStdString() << '}';
}

namespace batterytest {

// The writes the load received, oldest first: "CMD 38", "FLOAT 0A01 1.5", "BATT 0 0"
// (battery voltage and capacity), "CCBLOCK 2" (the console's CC set value).
using simwire::Writes;

// Every row of a battery result file, read with plain SQL, as
// "DateTimeStr|ReadVoltage|ReadCurrent|Capacity" in AUTOINC order.
inline QStringList BatteryRows(const QString& path)
{
    QStringList rows;
    const QString name = QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT DateTimeStr, ReadVoltage, ReadCurrent, Capacity FROM TestBattery ORDER BY AUTOINC"));
            while (q.next())
                rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString()}.join(QLatin1Char('|'));
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

class RecordingHost : public BatteryWindowHost {
public:
    RecordingHost(QString folder, ConsoleController* console) : folder_(std::move(folder)), console_(console) {}
    void ResendConsoleSetValue() override
    {
        ++resends;
        if (console_)
            console_->iKnobVCRPPositionChangeFinished();
    }
    QString ProgramFolder() const override { return folder_; }
    int resends = 0;

private:
    QString folder_;
    ConsoleController* console_;
};

class BatteryFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ResetFeatureTestState(dir);
        SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            messages << text;
            kinds << kind;
            return MessageAnswer::Ok;
        });
        sim.setDevice(SimDefaultDevice(SimDeviceKind::Battery));
        sim.setManualClock(true);
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        SystemPara.CommPort = sim.portPath();
        link = std::make_unique<LoadLink>();
        view = std::make_unique<ConsoleView>();
        console = std::make_unique<ConsoleController>(*link, *view);
        console->SetLoadOperationMode(ModeCC);
        host = std::make_unique<RecordingHost>(dir.path(), console.get());
        link->InitCommPara();
        // On a busy machine a reply can miss its time-out; the link then retries the start-up by itself.
        ASSERT_TRUE(DelayMsUntil([] { return CommOK; }, 5000));
        // The idle readout has a voltage once the first polls are answered.
        ASSERT_TRUE(DelayMsUntil([] { return LoadStatus.Voltage > 1; }, 3000));
    }

    void TearDown() override
    {
        form.reset();
        PollEnabled = false;
        AppClosing = true;
        console.reset();
        view.reset();
        link.reset();
        sim.stop();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
        ResetFeatureParaState();
    }

    // The window on the manual clock, with a row log of the test's choosing (the result
    // store when none is given). `setup` edits the parameter record before it is read.
    void OpenWindow(const std::function<void(BatteryTestParaStru&)>& setup = {}, BatteryRowLog* log = nullptr)
    {
        BatteryTestParaStru para;   // the defaults of a fresh parameter file
        para.Rows[0] = {QStringLiteral("1"), QStringLiteral("10")};
        if (setup)
            setup(para);
        WriteBatteryTestPara(QString(), para);
        form = std::make_unique<TBatteryTestForm>(*link, *host, nullptr, &clock, log);
    }

    BatteryRunEngine& engine() { return form->Engine(); }

    // Starts and waits until the run is on (or the start gave up).
    void Start()
    {
        form->ButtonStartClick();
    }

    // Moves the run's clock and the load's physics on together, then lets the timers and
    // polls run until `until` holds (or a short while when none is given).
    void Advance(qint64 ms, const std::function<bool()>& until = {})
    {
        clock.Advance(ms);
        sim.advance(ms / 1000.0);
        if (until)
            EXPECT_TRUE(DelayMsUntil(until, 3000));
        else
            DelayMs(250);
    }

    // Waits until a reading with this voltage has reached LoadStatus.
    void ReadingArrives(float volts, float amps)
    {
        sim.setMeasuredOverride(volts, amps);
        ASSERT_TRUE(DelayMsUntil([&] { return LoadStatus.Voltage == double(volts) && LoadStatus.Current == double(amps); },
                                 3000));
    }

    QString DbPath(const QString& name = QStringLiteral("Sample1")) const
    {
        return dir.filePath(QStringLiteral("Battery/%1.db").arg(name));
    }

    QTemporaryDir dir;
    LoadSimulator sim;
    ManualBatteryClock clock;
    std::unique_ptr<LoadLink> link;
    std::unique_ptr<ConsoleView> view;
    std::unique_ptr<ConsoleController> console;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<TBatteryTestForm> form;
    QStringList messages;
    QList<MessageKind> kinds;
};

} // namespace batterytest
