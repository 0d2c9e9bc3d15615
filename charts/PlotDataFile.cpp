/*
 * Reads and writes the plot text format for PlotChannelData channels. Writing builds the header
 * and then one row per point index in a byte buffer, which goes to the device in 64 KiB pieces;
 * SavePlotDataFile wraps this in a QSaveFile, so the target is replaced only when the commit
 * succeeds. Reading works line by line through a LineDecoder and takes the separator and titles
 * from the first line. It parses each X/Y cell pair into temporary channels and appends them to
 * the caller's channels only after the whole device has been read without a refusal.
 * LoadPlotDataFile checks the file's kind and size before opening it.
 */
#include "charts/PlotDataFile.h"

#include "app/DataStru.h"
#include "app/NumberText.h"
#include "app/PickedFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace {

// The y stored for Null and Empty points, so that x, y and kind keep one entry per point.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// The buffer is written out once it holds at least this many bytes (65536).
constexpr qsizetype kWriteChunk = 1 << 16;

// A Null or Empty point has NaN as its y, so writing the number would lose its kind; the marker
// words let ReadPlotData rebuild the kind.
QString YCellText(const PlotChannelData& channel, int k, const QString& decimal)
{
    switch (channel.kind[k]) {
    case PlotPointKind::Null: return QStringLiteral("Null");
    case PlotPointKind::Empty: return QStringLiteral("Empty");
    case PlotPointKind::Value: break;
    }
    return FloatToGeneralText(channel.y[k], decimal);
}

// A number cell: "." and "," both count as the decimal separator. Non-finite values are
// not numbers a plot can show.
bool ParseNumberCell(QStringView cell, double* value)
{
    // A comma becomes a dot before conversion, so "1,5" and "1.5" both give 1.5.
    QString text = cell.trimmed().toString();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    // A conversion that yields an infinity or NaN is refused like unreadable text, and the caller
    // counts the cell as skipped.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Turns the bytes of one line into text: UTF-8 until a line is not valid UTF-8, from then
// on GB18030 (the encoding of files written by the Windows program on a Chinese system).
class LineDecoder {
public:
    // Stateless decoders take each line on its own, so nothing carries over between calls. Lines
    // decoded as UTF-8 before the first failure stay as they were decoded.
    QString decode(const QByteArray& bytes)
    {
        if (!gb_) {
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            QString text = utf8.decode(bytes);
            if (!utf8.hasError())
                return text;
            gb_ = true;
        }
        QStringDecoder gb("GB18030", QStringDecoder::Flag::Stateless);
        // When this Qt build has no GB18030 codec, every byte becomes one Latin-1 character, so a
        // line is never lost.
        if (gb.isValid())
            return gb.decode(bytes);
        return QString::fromLatin1(bytes);
    }
    bool usedGb18030() const { return gb_; }

private:
    // Once set, this stays set: every later line skips the UTF-8 attempt.
    bool gb_ = false;
};

} // namespace

// All three vectors grow together; the header's equal-length rule rests on every append going
// through these three methods.
void PlotChannelData::append(double px, double py)
{
    x.append(px);
    y.append(py);
    kind.append(PlotPointKind::Value);
}

void PlotChannelData::appendNull(double px)
{
    x.append(px);
    y.append(NaN);
    kind.append(PlotPointKind::Null);
}

void PlotChannelData::appendEmpty(double px)
{
    x.append(px);
    y.append(NaN);
    kind.append(PlotPointKind::Empty);
}

void PlotChannelData::clear()
{
    x.clear();
    y.clear();
    kind.clear();
}

// Reserves all three vectors alike, so appending up to n points of any kind does not reallocate.
void PlotChannelData::reserve(int n)
{
    x.reserve(n);
    y.reserve(n);
    kind.reserve(n);
}

// The number of rows is the length of the longest channel. For channels of 3 points and 1 point,
// there is a header and 3 rows; in rows 2 and 3 the short channel writes only a tab, which leaves
// its two columns blank ("x\ty\t\t").
bool WritePlotData(QIODevice& device, const QVector<PlotChannelData>& channels, const QString& decimal,
                   QString* error)
{
    const QString dec = decimal.isEmpty() ? QStringLiteral(".") : decimal;
    QStringList header;
    int longest = 0;
    for (const PlotChannelData& channel : channels) {
        header << channel.title + QStringLiteral("(X)") << channel.title + QStringLiteral("(Y)");
        longest = std::max(longest, channel.size());
    }
    // The header is always written, so zero channels give a file of one empty line ended by CR LF.
    QByteArray buffer = header.join(QLatin1Char('\t')).toUtf8() + "\r\n";
    // Writes only once the buffer has reached kWriteChunk, unless forced. A short write counts as
    // failure, and the message falls back to "write failed" when the device gives none.
    auto flush = [&](bool force) {
        if (buffer.size() < kWriteChunk && !force)
            return true;
        if (device.write(buffer) != buffer.size()) {
            if (error)
                *error = device.errorString().isEmpty() ? QStringLiteral("write failed") : device.errorString();
            return false;
        }
        buffer.clear();
        return true;
    };
    QString line;
    for (int k = 0; k < longest; ++k) {
        line.clear();
        for (int c = 0; c < channels.size(); ++c) {
            if (c > 0)
                line += QLatin1Char('\t');
            const PlotChannelData& channel = channels[c];
            if (k < channel.size())
                line += FloatToGeneralText(channel.x[k], dec) + QLatin1Char('\t') + YCellText(channel, k, dec);
            else
                line += QLatin1Char('\t');
        }
        buffer += line.toUtf8();
        buffer += "\r\n";
        if (!flush(false))
            return false;
    }
    // The forced flush writes what is left, however small.
    return flush(true);
}

bool SavePlotDataFile(const QString& fileName, const QVector<PlotChannelData>& channels, QString* error)
{
    // Written beside the target and renamed at the end: a failed save leaves an older file
    // of that name as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // cancelWriting makes QSaveFile drop the temporary file, so commit never replaces the target
    // with a partial write.
    if (!WritePlotData(file, channels, SysDecimal, error)) {
        file.cancelWriting();
        return false;
    }
    // commit renames the finished file over the target; when it fails, the target is left as it
    // was.
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

PlotFileReadResult ReadPlotData(QIODevice& device, QVector<PlotChannelData>& channels,
                                const PlotFileReadLimits& limits)
{
    PlotFileReadResult result;
    LineDecoder decoder;
    // With no channels given, the header decides how many are made. Otherwise the header supplies
    // titles only to result.headerTitles.
    const bool makeChannels = channels.isEmpty();
    // Points go into fresh channels first, so a file refused half-way adds nothing.
    QVector<PlotChannelData> read(channels.size());
    QChar separator = QLatin1Char('\t');
    bool haveHeader = false;

    auto fail = [&](const QString& why) {
        result.ok = false;
        result.error = why;
        return result;
    };

    // Counts from 1 and names the line in the "too long" message.
    qint64 lineNumber = 0;
    while (!device.atEnd()) {
        ++lineNumber;
        // Room for the longest line allowed and its CR LF: the limit counts the line's
        // text, not its end (readLine keeps one byte of the size for itself).
        QByteArray bytes = device.readLine(qint64(limits.maxLineLength) + 3);
        if (bytes.isEmpty() && device.atEnd())
            break;
        if (bytes.contains('\0'))
            return fail(QStringLiteral("the file holds binary data; this is not a plot data file"));
        // A chunk without '\n' that is not the last in the device was cut at the read size. With
        // maxLineLength 65536, a 65536-byte line plus CR LF (65538 bytes) still fits in one read
        // of up to 65538 bytes.
        const bool ended = bytes.endsWith('\n');
        while (bytes.endsWith('\n') || bytes.endsWith('\r'))
            bytes.chop(1);
        if ((!ended && !device.atEnd()) || bytes.size() > limits.maxLineLength)
            return fail(QStringLiteral("line %1 is too long; this is not a plot data file").arg(lineNumber));
        QString line = decoder.decode(bytes);

        // A byte-order mark is removed from the first line only. The separator found there applies
        // to every later line: "a(X),a(Y)" has no tab, so a comma separates.
        if (!haveHeader) {
            if (line.startsWith(QChar(0xFEFF)))
                line.remove(0, 1);
            haveHeader = true;
            separator = line.contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(',');
            result.headerTitles = line.split(separator);
            if (makeChannels) {
                // Column pairs are rounded up: 3 titles give 2 channels, and the second is titled
                // from its X column alone. Any "(X)" ending is removed whatever its case.
                const int count = int((result.headerTitles.size() + 1) / 2);
                read.resize(count);
                channels.resize(count);
                for (int c = 0; c < count; ++c) {
                    QString title = result.headerTitles[2 * c].trimmed();
                    if (title.endsWith(QStringLiteral("(X)"), Qt::CaseInsensitive))
                        title.chop(3);
                    channels[c].title = title;
                }
            }
            continue;
        }
        // After CR and LF are chopped, a line holding only its ending is empty and adds nothing.
        if (line.isEmpty())
            continue;

        const QList<QStringView> cells = QStringView(line).split(separator);
        // Only the first 2 × read.size() columns are looked at. A missing or blank X cell skips
        // that channel silently, without counting a skipped cell.
        for (int c = 0; c < read.size(); ++c) {
            const qsizetype xi = 2 * qsizetype(c);
            if (xi >= cells.size() || cells[xi].trimmed().isEmpty())
                continue;
            double px = 0;
            if (!ParseNumberCell(cells[xi], &px)) {
                ++result.cellsSkipped;
                continue;
            }
            // A missing Y column gives an empty view, which is neither marker nor number, so it is
            // counted as skipped.
            const QStringView ycell = xi + 1 < cells.size() ? cells[xi + 1].trimmed() : QStringView();
            PlotChannelData& channel = read[c];
            // Counts the points the caller's channel already holds plus those read so far. A
            // channel may reach maxPointsPerChannel, and the next point with a readable X refuses
            // the whole file.
            if (channels[c].size() + channel.size() >= limits.maxPointsPerChannel)
                return fail(QStringLiteral("more than %1 points in one channel").arg(limits.maxPointsPerChannel));
            double py = 0;
            if (ycell.compare(QLatin1String("Null"), Qt::CaseInsensitive) == 0) {
                channel.appendNull(px);
            } else if (ycell.compare(QLatin1String("Empty"), Qt::CaseInsensitive) == 0) {
                channel.appendEmpty(px);
            } else if (ParseNumberCell(ycell, &py)) {
                channel.append(px, py);
            } else {
                ++result.cellsSkipped;
                continue;
            }
            // Counts only points actually appended, over all channels.
            ++result.pointsRead;
        }
    }
    // A device that yielded no line at all never read a header.
    if (!haveHeader)
        return fail(QStringLiteral("the file is empty"));

    // Points are merged only on success; a refused file has returned above, before this point.
    for (int c = 0; c < read.size(); ++c) {
        PlotChannelData& into = channels[c];
        const PlotChannelData& from = read[c];
        into.x += from.x;
        into.y += from.y;
        into.kind += from.kind;
    }
    result.decodedAsGb18030 = decoder.usedGb18030();
    result.ok = true;
    return result;
}

// 256 MiB divided by 1 MiB gives 256. Language 0 selects the Chinese text, and any other value
// selects English.
QString PlotFileTooLargeText(const QString& path, quint8 language)
{
    const qint64 megabytes = kMaxPlotFileBytes / (1024 * 1024);
    return language == 0 ? QStringLiteral("文件大于 %1 MB（绘图文件的上限），未打开：%2").arg(megabytes).arg(path)
                         : QStringLiteral("The file is larger than %1 MB, the limit for plot files; it was not opened: %2")
                               .arg(megabytes)
                               .arg(path);
}

// The messages use language 1 (English) because result.error is shown after the English prefix
// "Error Loading Data - "; result.ok stays false.
PlotFileReadResult LoadPlotDataFile(const QString& fileName, QVector<PlotChannelData>& channels,
                                    const PlotFileReadLimits& limits)
{
    // Only a regular file (opening a named pipe would wait for a writer) of at most the limit.
    const PickedFileProblem problem = CheckPickedFile(fileName, limits.maxFileBytes);
    if (problem != PickedFileProblem::None) {
        PlotFileReadResult result;
        result.error = problem == PickedFileProblem::TooLarge ? PlotFileTooLargeText(fileName, 1)
                                                              : PickedFileProblemText(problem, fileName, 1);
        return result;
    }
    // Open failures such as a missing permission come back with Qt's own error text.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        PlotFileReadResult result;
        result.error = file.errorString();
        return result;
    }
    return ReadPlotData(file, channels, limits);
}
