// The Record button and its status field: continuous logging of the readings
// (control/ReadingsRecorder) into Records/ beside the program.
#include "shell/MainForm_unit.h"

#include "app/Messages.h"
#include "control/ReadingsRecorder.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTime>
#include <QTimer>

namespace {
// The status label refreshes once a second while a recording runs, so the duration and file size
// keep moving.
constexpr int StatusRefreshMs = 1000;

// Sizes under 1 MB are shown in KB with one decimal, larger ones in MB; for example, 524288 bytes
// gives "512.0 KB" and 3145728 gives "3.0 MB".
QString SizeText(qint64 bytes)
{
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(QString::number(double(bytes) / 1024.0, 'f', 1));
    return QStringLiteral("%1 MB").arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1));
}
} // namespace

void TMainForm::BuildRecording(QHBoxLayout& toolRow)
{
    recorder_ = new ReadingsRecorder(link_, this);
    ButtonRecord = new QPushButton(top_);
    ButtonRecord->setObjectName(QStringLiteral("ButtonRecord"));
    ButtonRecord->setCheckable(true);
    ButtonRecord->setMinimumHeight(34);
    ButtonRecord->setCursor(Qt::PointingHandCursor);
    ButtonRecord->setStyleSheet(QStringLiteral("QPushButton:checked{color:#FF5A5A;font-weight:bold;}"));
    toolRow.addWidget(ButtonRecord);
    LabelStatusBarRecord = new QLabel(this);
    LabelStatusBarRecord->setObjectName(QStringLiteral("LabelStatusBarRecord"));
    LabelStatusBarRecord->hide();
    statusBar()->addPermanentWidget(LabelStatusBarRecord);
    recordStatusTimer_ = new QTimer(this);
    recordStatusTimer_->setInterval(StatusRefreshMs);
    connect(recordStatusTimer_, &QTimer::timeout, this, &TMainForm::ShowRecordingStatus);

    // A toggle that already matches the recorder's state does nothing. Unchecking stops the
    // recording; checking starts one in Records under programFolder_, and a failed start is
    // reported with the recorder's error text.
    connect(ButtonRecord, &QPushButton::toggled, this, [this](bool on) {
        if (on == recorder_->IsRecording())
            return;
        if (!on) {
            recorder_->Stop();
            return;
        }
        QString error;
        if (!recorder_->Start(QDir(programFolder_).filePath(QStringLiteral("Records")), &error))
            ShowMessage(MessageKind::Error, tr("Recording cannot start: %1").arg(error));
    });
    connect(recorder_, &ReadingsRecorder::recordingChanged, this, &TMainForm::ShowRecordingStatus);
    connect(recorder_, &ReadingsRecorder::recordingFailed, this, [](const QString& reason) {
        ShowMessage(MessageKind::Error, tr("Recording stopped: %1").arg(reason));
    });
    // This sets the first texts and shows the first status, so it needs the button, label,
    // recorder and timer made above.
    RetranslateRecording();
}

void TMainForm::RetranslateRecording()
{
    ButtonRecord->setText(tr("Record"));
    ButtonRecord->setToolTip(tr("Writes every reading to a CSV file in %1")
                                 .arg(QDir::toNativeSeparators(QDir(programFolder_).filePath(QStringLiteral("Records")))));
    ShowRecordingStatus();
}

void TMainForm::ShowRecordingStatus()
{
    const bool recording = recorder_->IsRecording();
    {
        // Signals are blocked so that matching the button to the recorder is not taken for the
        // operator's click.
        const QSignalBlocker quiet(ButtonRecord);
        ButtonRecord->setChecked(recording);
    }
    LabelStatusBarRecord->setVisible(recording);
    // The timer runs only while recording. It starts on the first status call after a start, and
    // each timeout calls this method again.
    if (!recording) {
        recordStatusTimer_->stop();
        return;
    }
    if (!recordStatusTimer_->isActive())
        recordStatusTimer_->start();
    // QTime covers a single day, so the time wraps at 24 hours; for example, 25 hours shows as
    // 01:00:00.
    const QString duration = QTime(0, 0).addMSecs(int(recorder_->RecordingMs() % (24 * 3600 * 1000))).toString(QStringLiteral("HH:mm:ss"));
    LabelStatusBarRecord->setText(tr("REC %1, %2, %3")
                                      .arg(duration, SizeText(recorder_->FileBytes()),
                                           QFileInfo(recorder_->FilePath()).fileName()));
}
