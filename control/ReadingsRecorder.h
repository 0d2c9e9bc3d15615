#pragma once
// Continuous logging of the load's readings: while recording, every reading the link
// decodes becomes one CSV row (wall-clock time with milliseconds, voltage, current,
// power, resistance, mode, input state and the protection flags). Rows reach the file at
// least once a second, so a program killed outright loses at most the last second. A new
// file starts on a new day and when the file reaches its size limit. No window: the main
// window's Record button and status field bind to it.

#include <QDateTime>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <functional>

class LoadLink;

class ReadingsRecorder : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 DefaultFileLimitBytes = 50LL * 1024 * 1024;

    explicit ReadingsRecorder(LoadLink& link, QObject* parent = nullptr);
    ~ReadingsRecorder() override;

    // Starts recording into `folder` (made when missing): false with the reason when the
    // first file cannot be made.
    bool Start(const QString& folder, QString* error = nullptr);
    // Writes what is pending and closes the file.
    void Stop();
    bool IsRecording() const { return file_.isOpen(); }

    // The file written now, its size, and how long the recording has run.
    QString FilePath() const { return file_.fileName(); }
    qint64 FileBytes() const { return fileBytes_; }
    qint64 RecordingMs() const;
    // Every file this recording has written, oldest first.
    QStringList Files() const { return files_; }

    void SetFileLimitBytes(qint64 bytes) { fileLimitBytes_ = bytes; }
    // The clock the rows are stamped with (tests set it).
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // One row for the readings in LoadStatus at `time` (no line end), and the header.
    static QByteArray RowText(const QDateTime& time);
    static QByteArray HeaderText();

signals:
    // Recording started or stopped, or a new file began.
    void recordingChanged();
    // A file could not be written (disk full, folder gone): recording has stopped.
    void recordingFailed(const QString& reason);

private:
    void AppendReading();
    bool OpenFileFor(const QDateTime& time, QString* error);
    void Flush();

    QFile file_;
    QString folder_;
    QDate fileDay_;
    qint64 fileBytes_ = 0;
    qint64 fileLimitBytes_ = DefaultFileLimitBytes;
    QDateTime startedAt_;
    QStringList files_;
    QTimer flushTimer_;
    std::function<QDateTime()> clock_;
    QMetaObject::Connection readings_;
};
