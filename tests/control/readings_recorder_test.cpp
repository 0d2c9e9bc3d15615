// Continuous logging of the readings against the simulated load: the rows in the CSV
// files (every field), rows on disk while the recording runs, and a new file on a new day
// and at the size limit.
#include "app/DataStru.h"
#include "app/Waits.h"
#include "control/ConsoleFlags.h"
#include "control/ReadingsRecorder.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

class Recorder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shared state and console flags are reset before anything reads them, and IniPath then
        // points the parameter file into the temporary folder.
        ResetSharedState();
        ResetConsoleFlags();
        ASSERT_TRUE(dir.isValid());
        IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
        // The simulated load runs in CC mode with the input on and a fixed measurement of 12.5 V
        // and 1 A. Every row's readings are therefore known: power 12.5 × 1 = 12.5 W and
        // resistance 12.5 / 1 = 12.5 Ohm.
        sim.editState([](SimLoadState& s) {
            s.mode = SimMode::CC;
            s.inputOn = true;
        });
        sim.setMeasuredOverride(12.5f, 1.0f);
        QString error;
        ASSERT_TRUE(sim.start(&error)) << error.toStdString();
        SystemPara.CommPort = sim.portPath();
        link = std::make_unique<LoadLink>();
        link->InitCommPara();
        // The link must be up and polling before the recorder is built, because the recorder takes
        // its rows from the link. The wait allows up to 5 s.
        ASSERT_TRUE(DelayMsUntil([] { return CommOK && bool(PollEnabled); }, 5000));
        recorder = std::make_unique<ReadingsRecorder>(*link);
    }
    void TearDown() override
    {
        // The recorder goes first because it holds a reference to *link. Polling is then stopped
        // and AppClosing set before the link is destroyed, and the simulator stops last.
        recorder.reset();
        PollEnabled = false;
        AppClosing = true;
        link.reset();
        sim.stop();
        ResetSharedState();
        ResetConsoleFlags();
    }
    QString Folder() const { return dir.filePath(QStringLiteral("Records")); }
    // The file is split on CRLF with empty parts skipped, so a trailing line end gives no empty
    // row. A missing or unreadable file gives an empty list.
    static QStringList Lines(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir dir;
    LoadSimulator sim;
    std::unique_ptr<LoadLink> link;
    std::unique_ptr<ReadingsRecorder> recorder;
};

TEST_F(Recorder, EveryReadingIsARowOnDiskWhileTheRecordingRuns)
{
    QString error;
    ASSERT_TRUE(recorder->Start(Folder(), &error)) << error.toStdString();
    ASSERT_TRUE(recorder->IsRecording());
    // About 1.6 s of polling must put at least the header and five rows on disk.
    DelayMs(1600);
    // Read while still recording: a program killed now would leave these rows.
    const QStringList lines = Lines(recorder->FilePath());
    ASSERT_GE(lines.size(), 6) << "rows wait in memory instead of reaching the file";
    EXPECT_EQ(lines[0], QStringLiteral("Time,Voltage (V),Current (A),Power (W),Resistance (Ohm),Mode,Input,OV,OC,OP,OT,RV,Unreg"));
    const QStringList fields = lines[1].split(QLatin1Char(','));
    ASSERT_EQ(fields.size(), 13) << lines[1].toStdString();
    EXPECT_TRUE(QDateTime::fromString(fields[0], QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).isValid()) << fields[0].toStdString();
    // The fields are voltage, current, power and resistance, each written with six significant
    // digits.
    EXPECT_EQ(fields.mid(1, 4), (QStringList{"12.5000", "1.00000", "12.5000", "12.5000"}));
    EXPECT_EQ(fields.mid(5), (QStringList{"CC", "ON", "0", "0", "0", "0", "0", "0"}));
    // FileBytes counts at least as many bytes as are already on disk.
    EXPECT_GE(recorder->FileBytes(), QFileInfo(recorder->FilePath()).size());

    recorder->Stop();
    EXPECT_FALSE(recorder->IsRecording());
    // The row count is taken right after Stop and compared with a second count 300 ms later.
    const qsizetype rows = Lines(recorder->Files().first()).size();
    DelayMs(300);
    EXPECT_EQ(Lines(recorder->Files().first()).size(), rows) << "rows were written after the stop";
}

TEST_F(Recorder, ANewFileStartsOnANewDayAndAtTheSizeLimit)
{
    // The clock lambda captures `now` by reference, so the recorder's time is set by the test. It
    // starts half a second before midnight.
    QDateTime now(QDate(2026, 12, 13), QTime(23, 59, 59, 500));
    recorder->SetClock([&now] { return now; });
    ASSERT_TRUE(recorder->Start(Folder()));
    // At least two rows, or more than 200 bytes, must exist before the day changes, so the first
    // file has content of its own.
    ASSERT_TRUE(DelayMsUntil([&] { return Lines(recorder->FilePath()).size() >= 3 || recorder->FileBytes() > 200; }, 3000));
    // Moving past midnight must open a second file whose name carries the new date and the time
    // 000000.
    now = QDateTime(QDate(2026, 12, 14), QTime(0, 0, 0, 100));
    ASSERT_TRUE(DelayMsUntil([&] { return recorder->Files().size() == 2; }, 3000)) << "no new file on the new day";
    EXPECT_TRUE(QFileInfo(recorder->Files()[1]).fileName().startsWith(QStringLiteral("Readings_2026-12-14_000000")));

    // With a 600-byte limit, the ongoing rows must open at least two more files after the new-day
    // file.
    recorder->SetFileLimitBytes(600);
    ASSERT_TRUE(DelayMsUntil([&] { return recorder->Files().size() >= 4; }, 5000)) << "no new file at the size limit";
    recorder->Stop();
    const QStringList files = recorder->Files();
    for (const QString& file : files) {
        const QStringList lines = Lines(file);
        ASSERT_FALSE(lines.isEmpty()) << file.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Time,"))) << "each file has its header";
    }
    // A full file is not written past its limit by more than a row.
    EXPECT_LE(QFileInfo(files[2]).size(), 600 + 100);
    // Every row after the header of the new-day file carries the new date, so no row from before
    // midnight ended up there.
    for (const QString& row : Lines(files[1]).mid(1))
        EXPECT_TRUE(row.startsWith(QStringLiteral("2026-12-14"))) << row.toStdString();
}

} // namespace
