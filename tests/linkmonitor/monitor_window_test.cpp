// The communication window as the operator uses it: the frame log's filters, pause and
// ring, its texts in both languages while it is open, and the saved files (the CSV read
// back by Python's csv module), and the view following the newest rows.
#include "app/Messages.h"
#include "link/LinkMonitor.h"
#include "link/RequestFrames.h"
#include "link/codec/FrameCodec.h"
#include "linkmonitor/CommMonitorForm.h"
#include "linkmonitor/FrameCellDelegate.h"
#include "linkmonitor/FrameLogExport.h"
#include "linkmonitor/FrameLogModel.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QByteArray kReadUI = ReadRegistersFrame(1, LoadMap::RegReadings, 4);
const QByteArray kReadings = FrameWithCrc({0x01, 0x03, 0x08, 0x41, 0x48, 0, 0, 0x3F, 0x80, 0, 0});

// A short session: a reading, "input on" acknowledged, limits refused, a reading lost,
// a reading with a bad CRC. Ten rows.
void FeedSession(LinkMonitor& m)
{
    double t = 0;
    const auto answered = [&](const QByteArray& request, const QByteArray& reply) {
        m.requestSent(request, t += 10);
        m.frameReceived(reply, t += 2);
        m.requestEnded(RequestResult::Done, 0, t);
    };
    answered(kReadUI, kReadings);
    const QByteArray inputOn = CommandFrame(1, LoadCommand::InputOn);
    answered(inputOn, FrameWithCrc({0x01, 0x10, 0x0A, 0x00, 0x00, 0x01}));
    m.requestSent(LimitsFrame(1, 120, 30, 150), t += 10);
    m.frameReceived(FrameWithCrc({0x01, 0x90, 0x03}), t += 3);
    m.requestEnded(RequestResult::Exception, 3, t += 300);
    m.requestSent(kReadUI, t += 10);
    m.requestEnded(RequestResult::TimedOut, 0, t += 300);
    m.requestSent(kReadUI, t += 10);
    m.frameReceived(kReadings.left(12) + char(0), t += 2);
    m.requestEnded(RequestResult::TimedOut, 0, t += 300);
}

// The time column's text for a record made `ms` after the monitor started.
QString WallTime(const LinkMonitor& monitor, double ms)
{
    return QDateTime::fromMSecsSinceEpoch(monitor.wallClockMsAt(ms)).toString(QStringLiteral("HH:mm:ss.zzz"));
}

QStringList Column(const FrameLogModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.cellText(row, column);
    return texts;
}

TEST(FrameLogModel, FiltersPauseAndRing)
{
    LinkMonitor monitor;
    FeedSession(monitor);
    FrameLogModel model(monitor);
    model.refresh();
    ASSERT_EQ(model.rowCount(), 10);
    EXPECT_EQ(Column(model, FrameLogModel::Direction).join(' '), QStringLiteral("TX RX TX RX TX RX TX - TX RX"));

    struct Case {
        const char* what;
        bool faults, writes;
        const char* search;
        const char* meanings;
    };
    const Case cases[] = {
        {"faults only", true, false, "", "refused: illegal data value|read readings|read readings"},
        {"writes only", false, true, "",
         "input on|acknowledged|write limits 30.000 A, 120.000 V, 150.000 W|refused: illegal data value"},
        {"search in words, any case", false, false, "INPUT ON", "input on"},
        {"search in bytes", false, false, "01 90 03", "refused: illegal data value"},
        {"search in faults", false, false, "crc", "read readings"},
        {"faults among writes", true, true, "", "refused: illegal data value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model.setFaultsOnly(c.faults);
        model.setWritesOnly(c.writes);
        model.setSearchText(QString::fromUtf8(c.search));
        EXPECT_EQ(Column(model, FrameLogModel::Meaning).join('|'), QString::fromUtf8(c.meanings));
    }
    model.setFaultsOnly(false);
    model.setWritesOnly(false);
    model.setSearchText(QString());
    EXPECT_EQ(model.rowCount(), 10);

    // Paused, the rows stay; on resuming, what came meanwhile is taken in.
    model.setPaused(true);
    monitor.requestSent(kReadUI, 2000);
    model.refresh();
    EXPECT_EQ(model.rowCount(), 10);
    model.setPaused(false);
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(model.cellText(10, FrameLogModel::Time), WallTime(monitor, 2000));

    // Cleared, the rows go; the next frames come in as before (the request of 2000 ms,
    // still open, is given up when the next one goes out).
    monitor.clearFrames();
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);
    monitor.requestSent(kReadUI, 3000);
    model.refresh();
    EXPECT_EQ(Column(model, FrameLogModel::Fault).join('|'), QStringLiteral("dropped|"));
    EXPECT_EQ(Column(model, FrameLogModel::Bytes).join('|'), QStringLiteral("|01 03 0B 00 00 04 46 2D"));
}

TEST(FrameLogModel, RowsTheRingDropsLeaveTheView)
{
    LinkMonitor monitor(4);
    FrameLogModel model(monitor);
    const auto answered = [&](double t) {
        monitor.requestSent(kReadUI, t);
        monitor.frameReceived(kReadings, t);
        monitor.requestEnded(RequestResult::Done, 0, t);
    };
    answered(0);
    answered(1);
    model.refresh();
    ASSERT_EQ(model.rowCount(), 4);
    // Even paused: a row whose frame is gone cannot be shown.
    model.setPaused(true);
    answered(2);
    model.refresh();
    EXPECT_EQ(Column(model, FrameLogModel::Time), (QStringList{WallTime(monitor, 1), WallTime(monitor, 1)}));
    model.setPaused(false);
    EXPECT_EQ(Column(model, FrameLogModel::Time),
              (QStringList{WallTime(monitor, 1), WallTime(monitor, 1), WallTime(monitor, 2), WallTime(monitor, 2)}));
}

// Between two refreshes of the table the ring moves on; a save meanwhile must not put
// the newest frames (now in the slots of rows still listed) first.
TEST(FrameLogModel, SavedRowsKeepTheirOrderWhenTheRingMovedOnSinceTheLastRefresh)
{
    for (bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "following");
        LinkMonitor monitor(6);
        FrameLogModel model(monitor);
        const auto answered = [&](double t) {
            monitor.requestSent(kReadUI, t);
            monitor.frameReceived(kReadings, t + 5);
            monitor.requestEnded(RequestResult::Done, 0, t + 5);
        };
        for (double t : {1000, 2000, 3000})
            answered(t);
        model.refresh();
        model.setPaused(paused);
        answered(4000);
        answered(5000);   // four of the six rows listed are gone from the ring

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frames.csv"));
        QString error;
        ASSERT_TRUE(SaveFrameLog(model, path, FrameExportFormat::Csv, &error)) << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QStringList times;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            times << line.section(QLatin1Char(','), 0, 0);
        EXPECT_EQ(times, (QStringList{QStringLiteral("Time"), WallTime(monitor, 3000), WallTime(monitor, 3005)}));
    }
}

class MonitorWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        FeedSession(monitor);
        form = std::make_unique<TCommMonitorForm>(monitor);
        previous = SetMessageHandler([this](MessageKind, const QString&, const QString& text) {
            messages << text;
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override { SetMessageHandler(previous); }

    LinkMonitor monitor;
    std::unique_ptr<TCommMonitorForm> form;
    QStringList messages;
    MessageHandler previous;
};

TEST_F(MonitorWindow, SwitchesLanguageWhileOpen)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Communication"));
    EXPECT_EQ(form->LabelRequests->text(), QStringLiteral("5"));
    EXPECT_EQ(form->LabelExceptions->text(), QStringLiteral("1 (by code 3: 1)"));
    QAbstractItemModel* model = form->TableFrames->model();
    ASSERT_EQ(model->rowCount(), 10);
    EXPECT_EQ(model->index(2, FrameLogModel::Meaning).data().toString(), QStringLiteral("input on"));

    form->ChangeLanguage(0);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("通信"));
    EXPECT_EQ(form->ButtonPause->text(), QStringLiteral("暂停"));
    EXPECT_EQ(form->CheckBoxFaultsOnly->text(), QStringLiteral("仅显示故障"));
    EXPECT_EQ(form->LabelExceptions->text(), QStringLiteral("1（代码 3: 1）"));
    EXPECT_EQ(model->headerData(FrameLogModel::Time, Qt::Horizontal).toString(), QStringLiteral("时间"));
    EXPECT_EQ(model->index(2, FrameLogModel::Meaning).data().toString(), QStringLiteral("输入打开"));
    EXPECT_EQ(model->index(1, FrameLogModel::Direction).data().toString(), QStringLiteral("接收"));
    EXPECT_EQ(model->index(7, FrameLogModel::Fault).data().toString(), QStringLiteral("超时"));
    // The search follows the language shown.
    form->EditSearch->setText(QStringLiteral("输入打开"));
    EXPECT_EQ(model->rowCount(), 1);
    form->EditSearch->clear();

    form->ChangeLanguage(1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Communication"));
    EXPECT_EQ(model->index(2, FrameLogModel::Meaning).data().toString(), QStringLiteral("input on"));
    EXPECT_EQ(model->headerData(FrameLogModel::Time, Qt::Horizontal).toString(), QStringLiteral("Time"));
}

TEST_F(MonitorWindow, CountersFollowTheLineWhileShownAndResetOnRequest)
{
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    monitor.requestSent(kReadUI);
    monitor.requestEnded(RequestResult::TimedOut);
    // The window's timer takes the news in by itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->LabelRequests->text() == QStringLiteral("6"); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->TableFrames->model()->rowCount() == 12; }, 5000));
    EXPECT_EQ(form->LabelTimeouts->text(), QStringLiteral("2"));
    form->ButtonResetCounters->click();
    EXPECT_EQ(form->LabelRequests->text(), QStringLiteral("0"));
    EXPECT_EQ(monitor.statistics().requests, 0);
    // Counters and frames are two things: the log stays until Clear.
    EXPECT_EQ(form->TableFrames->model()->rowCount(), 12);
    form->ButtonClear->click();
    EXPECT_EQ(form->TableFrames->model()->rowCount(), 0);
    form->CheckBoxKeepCounters->click();
    EXPECT_TRUE(monitor.keepCounters());
}

// The saved CSV, read by Python's csv module, holds exactly the rows and texts shown
// (the limits' meaning carries commas, the header a blank and brackets).
TEST_F(MonitorWindow, SavedCsvReadsBackWithPython)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frames.csv"));
    form->ChangeLanguage(0);
    ASSERT_TRUE(form->SaveFrames(path));

    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, json, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    print(json.dumps(list(csv.reader(f))))\n"),
                  path});
    ASSERT_TRUE(python.waitForFinished(60000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();

    const FrameLogModel& model = form->Frames();
    ASSERT_EQ(rows.size(), model.rowCount() + 1);
    for (int row = -1; row < model.rowCount(); ++row) {
        const QJsonArray fields = rows[row + 1].toArray();
        ASSERT_EQ(fields.size(), FrameLogModel::ColumnCount);
        for (int column = 0; column < FrameLogModel::ColumnCount; ++column) {
            const QString expected = row < 0 ? model.columnTitle(column) : model.cellText(row, column);
            EXPECT_EQ(fields[column].toString(), expected) << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(rows[5].toArray()[FrameLogModel::Meaning].toString(), QStringLiteral("写入上限值 30.000 A, 120.000 V, 150.000 W"));
}

TEST_F(MonitorWindow, SavedTextAndAFailedSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frames.txt"));
    form->CheckBoxFaultsOnly->click();
    ASSERT_TRUE(form->SaveFrames(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Time ")));
    // Columns line up: every row's bytes start where the title's do.
    const qsizetype bytesAt = lines[0].indexOf(QStringLiteral("Bytes (hex)"));
    EXPECT_EQ(lines[1].indexOf(QStringLiteral("01 90 03")), bytesAt);
    EXPECT_TRUE(lines[2].endsWith(QStringLiteral("time-out")));

    // A folder that does not exist: an error box naming the file, nothing written.
    const QString bad = dir.filePath(QStringLiteral("missing/frames.csv"));
    EXPECT_FALSE(form->SaveFrames(bad));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(bad));
    EXPECT_FALSE(QFile::exists(bad));
}

bool LastRowInSight(const QTableView& table)
{
    const int rows = table.model()->rowCount();
    return rows > 0 && table.visualRect(table.model()->index(rows - 1, 0)).intersects(table.viewport()->rect());
}

// The view opens on the newest rows and follows them; scrolled away, the rows on show
// stay in place even while the full ring lets the oldest go; scrolled back to the end,
// it follows again.
TEST(MonitorWindowScrolling, FollowsTheNewestRowsUntilScrolledAway)
{
    LinkMonitor monitor(200);
    for (int i = 0; i < 15; ++i)
        FeedSession(monitor);
    TCommMonitorForm form(monitor);
    form.resize(900, 500);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTableView& table = *form.TableFrames;
    const FrameLogModel& model = form.Frames();
    ASSERT_EQ(model.rowCount(), 150);
    EXPECT_TRUE(QTest::qWaitFor([&] { return LastRowInSight(table); }, 2000)) << "top row " << table.rowAt(0);

    for (int i = 0; i < 5; ++i)
        FeedSession(monitor);
    form.Refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return LastRowInSight(table); }, 2000));

    // The operator scrolls up to read; the ring, full, drops 30 rows at each refresh.
    QScrollBar* bar = table.verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    const int topRow = table.rowAt(0);
    ASSERT_GT(topRow, 30);
    const quint64 topSeq = model.sequenceAt(topRow);
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i)
            FeedSession(monitor);
        form.Refresh();
        QCoreApplication::processEvents();
        ASSERT_EQ(model.rowCount(), 200);
        EXPECT_EQ(model.sequenceAt(table.rowAt(0)), topSeq) << "round " << round;
        EXPECT_FALSE(LastRowInSight(table));
    }

    bar->setValue(bar->maximum());
    FeedSession(monitor);
    form.Refresh();
    EXPECT_TRUE(QTest::qWaitFor([&] { return LastRowInSight(table); }, 2000));
}

// Every text drawn is kept for the next cell that shows it, but a log of ever new texts
// (times, round trips) must not make the store grow without end.
TEST(FrameCellDelegate, KeepsABoundedStoreOfTexts)
{
    QStandardItemModel model(1, 1);
    FrameCellDelegate delegate;
    QImage image(200, 20, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 200, 20);
    option.state = QStyle::State_Enabled;
    for (int i = 0; i < 3 * FrameCellDelegate::kMaxTexts; ++i) {
        model.setData(model.index(0, 0), QString::number(i * 0.1, 'f', 1));
        delegate.paint(&painter, option, model.index(0, 0));
        ASSERT_LE(delegate.textsKept(), FrameCellDelegate::kMaxTexts);
    }
    EXPECT_GT(delegate.textsKept(), 0);
}

TEST(CsvField, QuotesOnlyWhatNeedsIt)
{
    EXPECT_EQ(CsvField(QStringLiteral("read readings")), QStringLiteral("read readings"));
    EXPECT_EQ(CsvField(QStringLiteral("a, b")), QStringLiteral("\"a, b\""));
    EXPECT_EQ(CsvField(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
    EXPECT_EQ(CsvField(QStringLiteral(" lead")), QStringLiteral("\" lead\""));
}

} // namespace
