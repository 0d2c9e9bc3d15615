/*
 * Runs an export or a report build on a QThread made per job, while the job object stays on the
 * thread that created it and receives progress and the end there. Start resets the shared state
 * and launches the work function. The work calls Report per chunk of rows: Report records the
 * count, queues a progress signal when the count changed, and returns false once Cancel has set
 * the flag. The work writes succeeded_, cancelled_, error_ and report_ on the worker; Ended,
 * queued from QThread::finished, waits for and deletes the thread before emitting finished, so
 * readers see those fields only after the work is over.
 */
#include "results/ResultWorkJob.h"

#include "results/ResultExport.h"
#include "results/ResultQuery.h"
#include "results/ResultReport.h"
#include "results/ResultTableModel.h"

#include <QEventLoop>
#include <QThread>

bool RunExport(const ExportRequest& request, const std::function<bool(int, int)>& progress, QString* error)
{
    ResultQuery query(request.Kind);
    if (!query.OpenFound(request.Source, request.Ids)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(request.Source.Path, query.LastError());
        return false;
    }
    ExportSource source;
    source.Headers = request.Headers;
    source.RowCount = query.RowCount();
    // Fetch holds the stack query by reference, so it is valid only while the export call below
    // runs.
    source.Fetch = [&query](int first, int count) { return VisibleRowsOf(query, first, count); };
    if (request.Format == QLatin1String("xlsx"))
        return ExportXlsx(request.Target, request.Title, source, error, progress);
    if (request.Format == QLatin1String("docx"))
        return ExportDocx(request.Target, request.Title, source, request.Landscape, error, progress);
    // Any other format, an empty one included, is written as CSV.
    return ExportCsv(request.Target, source, error, progress);
}

ResultWorkJob::ResultWorkJob(QObject* parent)
    : QObject(parent)
{
}

ResultWorkJob::~ResultWorkJob()
{
    if (thread_) {
        // The work sees the flag at its next Report and returns early, so the wait below is short.
        cancel_ = true;
        thread_->wait();
        delete thread_;
    }
}

bool ResultWorkJob::Start(std::function<void()> work, int rowCount)
{
    // A running job's fields are left untouched, so its results are not reset under it.
    if (thread_)
        return false;
    cancel_ = false;
    done_ = 0;
    // -1 rather than 0, so a first Report with done 0 still queues a signal.
    reported_ = -1;
    total_ = rowCount;
    succeeded_ = cancelled_ = false;
    error_.clear();
    report_ = ReportTable{};
    thread_ = QThread::create(std::move(work));
    // finished comes from the worker; the connection delivers it on this object's thread.
    connect(thread_, &QThread::finished, this, &ResultWorkJob::Ended);
    thread_->start(QThread::LowPriority);
    return true;
}

bool ResultWorkJob::Report(int done, int total)
{
    done_ = done;
    // One queued signal per change, not one per call: the window is not flooded.
    if (reported_.exchange(done) != done)
        QMetaObject::invokeMethod(this, [this, done, total] { emit progress(done, total); }, Qt::QueuedConnection);
    return !cancel_;
}

bool ResultWorkJob::StartExport(const ExportRequest& request)
{
    return Start(
        [this, request] {
            QString error;
            const bool ok = RunExport(request, [this](int done, int total) { return Report(done, total); }, &error);
            // Results are handed over in Ended(), after the thread has finished.
            succeeded_ = ok;
            // A failure counts as cancelled only when the flag was set; otherwise it is an error
            // with error_ filled in.
            cancelled_ = !ok && cancel_;
            error_ = error;
        },
        request.Ids.size());
}

bool ResultWorkJob::StartReport(ResultKind kind, const ResultSource& source, const QVector<qint64>& ids,
                                quint8 language)
{
    // Read on the calling thread before the worker starts and captured by value.
    const int resolution = ReportPrinterResolution();
    return Start(
        [this, kind, source, ids, language, resolution] {
            ResultQuery query(kind);
            if (!query.OpenFound(source, ids)) {
                // succeeded_ and cancelled_ stay false as Start left them, so the caller sees a
                // plain failure.
                error_ = QStringLiteral("%1: %2").arg(source.Path, query.LastError());
                return;
            }
            report_ = BuildResultReport(query, language, [this](int done, int total) { return Report(done, total); });
            // Measuring every cell takes seconds for a large report: done here, not when painting.
            if (!cancel_)
                report_.Layout = MeasureReportLayout(report_, resolution);
            cancelled_ = cancel_;
            succeeded_ = !cancelled_;
            // A cancelled report is dropped, so TakeReport then yields an empty table.
            if (cancelled_)
                report_ = ReportTable{};
        },
        ids.size());
}

void ResultWorkJob::Cancel()
{
    cancel_ = true;
}

void ResultWorkJob::Wait()
{
    if (!thread_)
        return;
    QEventLoop loop;
    connect(this, &ResultWorkJob::finished, &loop, &QEventLoop::quit);
    // finished is emitted by Ended on this thread, which the nested loop runs, so connecting first
    // cannot miss it.
    if (thread_)
        loop.exec();
}

void ResultWorkJob::Ended()
{
    // Guards against a second delivery after the thread was already deleted.
    if (!thread_)
        return;
    // finished can arrive before the thread object is fully done; waiting makes the delete that
    // follows safe.
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
    emit finished();
}
