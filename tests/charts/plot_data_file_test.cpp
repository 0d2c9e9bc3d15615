// Plot data files: the exact text written, round trips, the variants files from other
// machines use, and files that are not plot files at all.

#include "app/DataStru.h"
#include "charts/PlotDataFile.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <cmath>

namespace {

// Writes the channels into an in-memory buffer with the given decimal separator and returns the
// bytes. A failed write is only a non-fatal expectation that prints the writer's error, so the
// caller still gets whatever bytes were written and can compare them.
QByteArray Written(const QVector<PlotChannelData>& channels, const QString& decimal = QStringLiteral("."))
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    EXPECT_TRUE(WritePlotData(buffer, channels, decimal, &error)) << error.toStdString();
    return buffer.data();
}

// Wraps the bytes in a read-only buffer and reads them into `channels`, which are appended to
// rather than replaced. Default-constructed limits are used unless a test passes smaller ones.
PlotFileReadResult ReadBytes(const QByteArray& bytes, QVector<PlotChannelData>& channels,
                             const PlotFileReadLimits& limits = {})
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ReadPlotData(buffer, channels, limits);
}

// Two empty channels whose titles become the header columns "<title>(X)" and "<title>(Y)".
QVector<PlotChannelData> BatteryChannels()
{
    QVector<PlotChannelData> channels(2);
    channels[0].title = QStringLiteral("Voltage(V)");
    channels[1].title = QStringLiteral("Current(A)");
    return channels;
}

// Same points, same kinds, same values (NaN for both Null and Empty).
void ExpectSamePoints(const PlotChannelData& a, const PlotChannelData& b)
{
    // An ASSERT in a void helper returns from the helper only, so a size mismatch skips the point
    // loop but the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (int k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a.x[k], b.x[k]) << "point " << k;
        EXPECT_EQ(a.kind[k], b.kind[k]) << "point " << k;
        // Null and Empty points are told apart by kind alone; their Y value in `b` only has to be
        // NaN.
        if (a.kind[k] == PlotPointKind::Value)
            EXPECT_EQ(a.y[k], b.y[k]) << "point " << k;
        else
            EXPECT_TRUE(std::isnan(b.y[k]));
    }
}

} // namespace

// X runs 0, 0.5, 1 and voltage 12.6, 12.5, 12.4, so the computed 12.6 - 0.1 * k must be written in
// its shortest form, with no tail of binary rounding digits. Every line ends in CR LF, and each
// channel takes one X and one Y column.
TEST(PlotDataFileWrite, ThreeVoltageAndCurrentPointsGiveAHeaderAndThreeLinesOfFourColumns)
{
    QVector<PlotChannelData> channels = BatteryChannels();
    for (int k = 0; k < 3; ++k) {
        channels[0].append(0.5 * k, 12.6 - 0.1 * k);
        channels[1].append(0.5 * k, 2.0);
    }
    EXPECT_EQ(Written(channels),
              QByteArray("Voltage(V)(X)\tVoltage(V)(Y)\tCurrent(A)(X)\tCurrent(A)(Y)\r\n"
                         "0\t12.6\t0\t2\r\n"
                         "0.5\t12.5\t0.5\t2\r\n"
                         "1\t12.4\t1\t2\r\n"));
}

// The current channel has one point, so the two lines below it end in two blank cells. Null and
// Empty are written as words in the Y cell after their X. With the decimal comma, 1e-7 becomes
// "1E-7" and 123456789012345678 is rounded to 15 significant digits with an upper-case E.
TEST(PlotDataFileWrite, NullEmptyAndShorterChannelsAndTheDecimalComma)
{
    QVector<PlotChannelData> channels = BatteryChannels();
    channels[0].append(0.25, 1.5);
    channels[0].appendNull(0.5);
    channels[0].appendEmpty(0.75);
    channels[1].append(1e-7, 123456789012345678.0);
    EXPECT_EQ(Written(channels, QStringLiteral(",")),
              QByteArray("Voltage(V)(X)\tVoltage(V)(Y)\tCurrent(A)(X)\tCurrent(A)(Y)\r\n"
                         "0,25\t1,5\t1E-7\t1,23456789012346E17\r\n"
                         "0,5\tNull\t\t\r\n"
                         "0,75\tEmpty\t\t\r\n"));
}

// The expected bytes are plain UTF-8 with no byte order mark in front.
TEST(PlotDataFileWrite, ChineseTitlesAreWrittenAsUtf8)
{
    QVector<PlotChannelData> channels(1);
    channels[0].title = QStringLiteral("电压(V)");
    EXPECT_EQ(Written(channels), QStringLiteral("电压(V)(X)\t电压(V)(Y)\r\n").toUtf8());
}

// Six points are expected, five in channel 0 and one in channel 1, so Null and Empty count as
// points. The blank cells under the shorter channel must not count as skipped cells. The round
// trip runs once for each decimal separator.
TEST(PlotDataFileRoundTrip, EveryPointComesBackWithItsKindAndAllFifteenDigits)
{
    QVector<PlotChannelData> channels = BatteryChannels();
    channels[0].append(0, 12.6012345678901);
    channels[0].append(0.00012, -0.000123456);
    channels[0].appendNull(0.5);
    channels[0].appendEmpty(0.75);
    channels[0].append(2.5e20, 3);
    channels[1].append(0, 1.25);   // the shorter channel leaves blank cells below

    for (const QString& decimal : {QStringLiteral("."), QStringLiteral(",")}) {
        SCOPED_TRACE(decimal.toStdString());
        // The two channels are given beforehand, so the reader fills them instead of making
        // channels from the header.
        QVector<PlotChannelData> back(2);
        const PlotFileReadResult result = ReadBytes(Written(channels, decimal), back);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.pointsRead, 6);
        EXPECT_EQ(result.cellsSkipped, 0);
        ExpectSamePoints(channels[0], back[0]);
        ExpectSamePoints(channels[1], back[1]);
    }
}

// The channels to load into already hold a point (0, 9), and it must stay first. A load appends
// the file's point (1, 2) after it.
TEST(PlotDataFileRoundTrip, SaveAndLoadThroughAFileAppendToWhatTheChannelsHold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("curve.plt"));
    QVector<PlotChannelData> channels = BatteryChannels();
    channels[0].append(1, 2);
    channels[1].append(1, 3);
    QString error;
    ASSERT_TRUE(SavePlotDataFile(path, channels, &error)) << error.toStdString();

    QVector<PlotChannelData> into = BatteryChannels();
    into[0].append(0, 9);
    const PlotFileReadResult result = LoadPlotDataFile(path, into);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(into[0].size(), 2);
    EXPECT_EQ(into[0].y[0], 9);
    EXPECT_EQ(into[0].y[1], 2);
    EXPECT_EQ(into[1].size(), 1);
}

TEST(PlotDataFileRead, VariantsFromOtherProgramsAndMachines)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QVector<double> x0, y0;
        QVector<double> x1, y1;
    };
    // Each case gives the bytes and the X and Y values expected for channels 0 and 1. In "a blank
    // X cell" the first line feeds only channel 1 and the second only channel 0. Columns beyond
    // the two channels' four are dropped without an error.
    const QList<Case> cases = {
        {"comma separated header and lines", "V(X),V(Y),C(X),C(Y)\r\n1,2,1,3\r\n1.5,2.5,1.5,3.5\r\n",
         {1, 1.5}, {2, 2.5}, {1, 1.5}, {3, 3.5}},
        {"tabs with decimal commas", "V(X)\tV(Y)\tC(X)\tC(Y)\r\n0,5\t12,25\t0,5\t1,5\r\n", {0.5}, {12.25}, {0.5}, {1.5}},
        {"LF line ends and a byte order mark", "\xEF\xBB\xBFV(X)\tV(Y)\tC(X)\tC(Y)\n1\t2\t3\t4\n", {1}, {2}, {3}, {4}},
        {"extra columns are ignored", "a\tb\tc\td\te\tf\r\n1\t2\t3\t4\t5\t6\r\n", {1}, {2}, {3}, {4}},
        {"a blank X cell adds nothing to that channel", "a\tb\tc\td\r\n\t\t3\t4\r\n1\t2\r\n", {1}, {2}, {3}, {4}},
        {"blank lines are skipped", "a\tb\tc\td\r\n\r\n1\t2\t3\t4\r\n\r\n", {1}, {2}, {3}, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<PlotChannelData> channels(2);
        const PlotFileReadResult result = ReadBytes(c.bytes, channels);
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(channels[0].x, c.x0);
        EXPECT_EQ(channels[0].y, c.y0);
        EXPECT_EQ(channels[1].x, c.x1);
        EXPECT_EQ(channels[1].y, c.y1);
    }
}

TEST(PlotDataFileRead, NullAndEmptyInAnyLetterCase)
{
    QVector<PlotChannelData> channels(1);
    // The words Null and Empty are recognised whatever the letter case.
    ASSERT_TRUE(ReadBytes("a\tb\r\n1\tnull\r\n2\tEMPTY\r\n3\teMpTy\r\n", channels).ok);
    ASSERT_EQ(channels[0].size(), 3);
    EXPECT_EQ(channels[0].kind[0], PlotPointKind::Null);
    EXPECT_EQ(channels[0].kind[1], PlotPointKind::Empty);
    EXPECT_EQ(channels[0].kind[2], PlotPointKind::Empty);
}

TEST(PlotDataFileRead, WithoutChannelsGivenTheHeaderMakesThem)
{
    QVector<PlotChannelData> channels;
    // No channels are given, so the header makes one channel per X/Y column pair, named by its
    // title with the "(X)" suffix taken off.
    const PlotFileReadResult result = ReadBytes("Voltage(V)(X)\tVoltage(V)(Y)\tCurrent(A)(X)\tCurrent(A)(Y)\r\n1\t2\t1\t3\r\n", channels);
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(channels.size(), 2);
    EXPECT_EQ(channels[0].title, QStringLiteral("Voltage(V)"));
    EXPECT_EQ(channels[1].title, QStringLiteral("Current(A)"));
    EXPECT_EQ(channels[1].y, QVector<double>{3});
}

TEST(PlotDataFileRead, AFileOfTheWindowsProgramInGb18030)
{
    // The test depends on Qt having a GB18030 codec, and stops here if it does not.
    QStringEncoder gb("GB18030");
    ASSERT_TRUE(gb.isValid());
    const QByteArray header = gb.encode(QStringLiteral("电压(V)(X)\t电压(V)(Y)\r\n"));
    QVector<PlotChannelData> channels;
    // The GB18030 header bytes do not form valid UTF-8, so the reader must fall back to GB18030
    // and report that it did.
    const PlotFileReadResult result = ReadBytes(header + "1\t12.5\r\n", channels);
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    EXPECT_TRUE(result.decodedAsGb18030);
    ASSERT_EQ(channels.size(), 1);
    EXPECT_EQ(channels[0].title, QStringLiteral("电压(V)"));
    EXPECT_EQ(channels[0].y, QVector<double>{12.5});
}

TEST(PlotDataFileRead, RaggedLinesKeepWhatCanBeReadAndCountTheRest)
{
    QVector<PlotChannelData> channels(2);
    const PlotFileReadResult result =
        ReadBytes("a\tb\tc\td\r\n1\t2\t3\r\nx\t5\t6\t7\r\n8\tabc\t9\t10\r\n11\t12\t13\t14\t15\r\n", channels);
    ASSERT_TRUE(result.ok);
    // Line 2: channel 1 has an X but no Y; line 3: channel 0's X is no number; line 4:
    // channel 0's Y is no number.
    EXPECT_EQ(result.cellsSkipped, 3);
    // Channel 0 keeps (1, 2) and (11, 12). Channel 1 keeps X values 6, 9 and 13, and loses the X
    // of 3 that had no Y.
    EXPECT_EQ(channels[0].x, (QVector<double>{1, 11}));
    EXPECT_EQ(channels[1].x, (QVector<double>{6, 9, 13}));
}

TEST(PlotDataFileRead, FilesThatAreNoPlotFilesAreRefusedAndAddNothing)
{
    // Small limits let a few bytes cross them: at most 3 points per channel and 64 characters per
    // line.
    PlotFileReadLimits small;
    small.maxPointsPerChannel = 3;
    small.maxLineLength = 64;
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* errorPart;
    };
    // Each case gives the bytes and a word the error message must contain. Four data lines exceed
    // the 3-point limit, and a line of 500 digits exceeds the 64-character limit.
    const QList<Case> cases = {
        {"empty", QByteArray(), "empty"},
        {"binary", QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20) + QByteArray(100, '\0'), "binary"},
        {"too many points", "a\tb\r\n1\t1\r\n2\t2\r\n3\t3\r\n4\t4\r\n", "points"},
        {"an endless line", QByteArray("a\tb\r\n") + QByteArray(500, '7') + "\r\n", "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each channel already holds one point. A refused file must leave it alone, so reading
        // does not add anything before it knows the whole file is acceptable.
        QVector<PlotChannelData> channels(1);
        channels[0].append(0, 1);
        const PlotFileReadResult result = ReadBytes(c.bytes, channels, small);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(QLatin1String(c.errorPart))) << result.error.toStdString();
        EXPECT_EQ(channels[0].size(), 1) << "a refused file adds no points";
    }
}

// The line limit counts the text of a line, not its end: the longest line allowed is
// read whatever its line end, one character more is refused.
TEST(PlotDataFileRead, TheLineLimitDoesNotCountTheLineEnd)
{
    // The default limits are used here, so the test follows whatever maxLineLength is.
    PlotFileReadLimits limits;
    const int limit = limits.maxLineLength;
    // Builds a line of exactly `length` characters holding one valid point. `length` must be at
    // least 3, the size of "1\t2".
    const auto lineOf = [](int length) {   // a point, padded with blanks
        const QByteArray point = "1\t2";
        return point + QByteArray(length - point.size(), ' ');
    };
    struct Case {
        const char* name;
        QByteArray lastLine;
        bool ok;
    };
    const Case cases[] = {
        {"limit, CR LF", lineOf(limit) + "\r\n", true},
        {"limit, LF", lineOf(limit) + "\n", true},
        {"limit, last line without end", lineOf(limit), true},
        {"one more, CR LF", lineOf(limit + 1) + "\r\n", false},
        {"one more, LF", lineOf(limit + 1) + "\n", false},
        {"one more, last line without end", lineOf(limit + 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<PlotChannelData> channels(1);
        // Ahead of the line under test come a header and one valid point (2, 3).
        const PlotFileReadResult result = ReadBytes("a\tb\r\n2\t3\r\n" + c.lastLine, channels, limits);
        EXPECT_EQ(result.ok, c.ok) << result.error.toStdString();
        // A refusal also drops the point read from the earlier valid line, so the channel ends
        // with 0 points, not 1.
        EXPECT_EQ(channels[0].size(), c.ok ? 2 : 0);
    }
}

// Only regular files are opened: a named pipe would block until a writer came.
TEST(PlotDataFileRead, APipeOrFolderIsRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("x.plt"));
    // mkfifo is POSIX, so this test needs a POSIX system. Opening the pipe for reading would wait
    // for a writer.
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Both the pipe and the temporary folder itself must be refused with the same message.
    for (const QString& path : {pipe, dir.path()}) {
        QVector<PlotChannelData> channels(1);
        const PlotFileReadResult result = LoadPlotDataFile(path, channels);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.error.contains(QStringLiteral("Not a regular file"))) << result.error.toStdString();
    }
}

// A file above the limit is refused before a byte of it is read, and the message names the
// limit; a file of exactly the limit is read (and here fails on its content instead).
TEST(PlotDataFileRead, AFileAboveTheSizeLimitIsRefusedNamingTheLimit)
{
    QTemporaryDir dir;
    // The exact-limit file is all zeros, so it still fails, on its content. The expected message
    // names 256 MB literally, so it must change together with kMaxPlotFileBytes.
    for (const qint64 size : {kMaxPlotFileBytes + 1, kMaxPlotFileBytes}) {
        const QString path = dir.filePath(QStringLiteral("%1.plt").arg(size));
        QFile file(path);
        // Sparse: zeros that take no room on the disk.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(size));
        file.close();
        QVector<PlotChannelData> channels(1);
        channels[0].append(1, 2);
        const PlotFileReadResult result = LoadPlotDataFile(path, channels);
        EXPECT_FALSE(result.ok);
        EXPECT_EQ(result.error.contains(QStringLiteral("larger than 256 MB, the limit for plot files")),
                  size > kMaxPlotFileBytes) << result.error.toStdString();
        EXPECT_EQ(channels[0].size(), 1);
    }
}

TEST(PlotDataFileRead, AMissingFileReportsWhy)
{
    QVector<PlotChannelData> channels(1);
    // A path under a top-level folder that does not exist, so opening it fails.
    const PlotFileReadResult result = LoadPlotDataFile(QStringLiteral("/nonexistent/folder/x.plt"), channels);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
}

TEST(PlotDataFileWrite, AFolderThatDoesNotExistIsReported)
{
    QTemporaryDir dir;
    QString error;
    // The folders on the path are not created by the save, so it must fail and say why.
    EXPECT_FALSE(SavePlotDataFile(dir.filePath(QStringLiteral("missing/sub/new.plt")), BatteryChannels(), &error));
    EXPECT_FALSE(error.isEmpty());
}
