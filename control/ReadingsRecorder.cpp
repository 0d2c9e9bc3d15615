/*
 * Writes each decoded reading as a CSV row into timestamped files under one folder. The link's
 * readingDecoded signal drives AppendReading, which writes only while a file is open. It opens a
 * new file on a date change or at the size limit, and it stops recording when a write fails. A
 * one-second timer flushes the file and closes it if the flush fails. Whether file_ is open is the
 * recording state shared by all these paths. Start must come first, and Stop, also called by the
 * destructor, flushes and closes.
 */
#include "control/ReadingsRecorder.h"

#include "app/DataStru.h"
#include "control/ConsoleModes.h"
#include "link/LoadLink.h"

#include <QDir>
#include <QFileInfo>

namespace {
constexpr int FlushIntervalMs = 1000;

QByteArray Number(double value, int decimals)
{
    return QByteArray::number(value, 'f', decimals);
}

QByteArray Flag(bool on)
{
    return on ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
}
} // namespace

ReadingsRecorder::ReadingsRecorder(LoadLink& link, QObject* parent)
    : QObject(parent)
    , clock_([] { return QDateTime::currentDateTime(); })
{
    flushTimer_.setInterval(FlushIntervalMs);
    connect(&flushTimer_, &QTimer::timeout, this, &ReadingsRecorder::Flush);
    // The connection lasts as long as this object, and readings that arrive while stopped are
    // dropped here.
    readings_ = connect(&link, &LoadLink::readingDecoded, this, [this] {
        if (IsRecording())
            AppendReading();
    });
}

ReadingsRecorder::~ReadingsRecorder()
{
    Stop();
}

QByteArray ReadingsRecorder::HeaderText()
{
    return QByteArrayLiteral("Time,Voltage (V),Current (A),Power (W),Resistance (Ohm),Mode,Input,OV,OC,OP,OT,RV,Unreg");
}

QByteArray ReadingsRecorder::RowText(const QDateTime& time)
{
    const LoadStatusStru& s = LoadStatus;
    // Numbers with "." whatever the locale: the file goes to spreadsheets and scripts.
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1() + ',' + Number(s.Voltage, 4) + ','
           + Number(s.Current, 5) + ',' + Number(s.Power, 4) + ',' + Number(s.Resistance, 4) + ','
           + ModeName(s.Mode).toLatin1() + ',' + (s.InputOn ? QByteArrayLiteral("ON") : QByteArrayLiteral("OFF")) + ','
           + Flag(s.OV) + ',' + Flag(s.OC) + ',' + Flag(s.OP) + ',' + Flag(s.OT) + ',' + Flag(s.RV) + ',' + Flag(s.Unreg);
}

qint64 ReadingsRecorder::RecordingMs() const
{
    // Measured on the same clock that stamps the rows, so a clock set by a test moves it too; zero
    // when stopped.
    return IsRecording() ? startedAt_.msecsTo(clock_()) : 0;
}

bool ReadingsRecorder::Start(const QString& folder, QString* error)
{
    if (IsRecording())
        return true;
    folder_ = folder;
    // Emptied for each Start, so Files lists only this recording's files.
    files_.clear();
    startedAt_ = clock_();
    // On failure file_ stays closed, the timer is not started and no signal goes out, so the
    // recorder stays stopped.
    if (!OpenFileFor(startedAt_, error))
        return false;
    flushTimer_.start();
    emit recordingChanged();
    return true;
}

void ReadingsRecorder::Stop()
{
    if (!IsRecording())
        return;
    flushTimer_.stop();
    // Flushed before closing, so rows written since the last tick reach the system.
    Flush();
    file_.close();
    emit recordingChanged();
}

bool ReadingsRecorder::OpenFileFor(const QDateTime& time, QString* error)
{
    if (file_.isOpen()) {
        file_.flush();
        file_.close();
    }
    if (!QDir().mkpath(folder_)) {
        if (error)
            *error = tr("The folder %1 cannot be made.").arg(folder_);
        return false;
    }
    // Named for the moment the file begins, to the millisecond; a file of that name is
    // never appended to or replaced.
    const QString stem = QStringLiteral("Readings_%1").arg(time.toString(QStringLiteral("yyyy-MM-dd_HHmmss_zzz")));
    QString path = QDir(folder_).filePath(stem + QStringLiteral(".csv"));
    // When the name is taken, for example two files begun in the same millisecond, _2, _3 and so
    // on are tried until one is free; NewOnly still refuses a file that appears in between.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder_).filePath(QStringLiteral("%1_%2.csv").arg(stem).arg(n));
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        if (error)
            *error = file_.errorString();
        return false;
    }
    const QByteArray header = HeaderText() + "\r\n";
    file_.write(header);
    // The count starts with the header, so the size limit covers the whole file.
    fileBytes_ = header.size();
    fileDay_ = time.date();
    files_ << file_.fileName();
    return true;
}

void ReadingsRecorder::AppendReading()
{
    const QDateTime now = clock_();
    // The check comes before the write, so a file can pass its limit by one row. With a 1000-byte
    // limit, a file at 980 bytes takes a 60-byte row and reaches 1040; the next reading then opens
    // a new file.
    if (now.date() != fileDay_ || fileBytes_ >= fileLimitBytes_) {
        QString error;
        if (!OpenFileFor(now, &error)) {
            Stop();
            emit recordingFailed(error);
            return;
        }
        emit recordingChanged();
    }
    const QByteArray row = RowText(now) + "\r\n";
    // A short write counts as a failure just as an error does.
    if (file_.write(row) != row.size()) {
        const QString reason = file_.errorString();
        Stop();
        emit recordingFailed(reason);
        return;
    }
    fileBytes_ += row.size();
}

void ReadingsRecorder::Flush()
{
    // To the system at least once a second: a program killed outright loses only what
    // came since.
    if (file_.isOpen() && !file_.flush()) {
        // The reason is read before closing, since close would lose it. The recorder is shut down
        // by hand here rather than by Stop, which would flush again. recordingChanged goes out
        // before recordingFailed, so listeners already see the stopped state.
        const QString reason = file_.errorString();
        flushTimer_.stop();
        file_.close();
        emit recordingChanged();
        emit recordingFailed(reason);
    }
}
