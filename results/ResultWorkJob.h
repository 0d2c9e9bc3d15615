#pragma once
// Work on the rows of a query that touches no load and can take long (an export of a
// million rows, the report of them) runs here on a worker thread, so the window stays
// responsive. The worker opens the result file through a connection of its own and
// reads the rows the window's query found. Progress (rows done of the total) and the
// end arrive as signals on the thread that made the job; Cancel stops the work at the
// next chunk of rows and an export then leaves no file behind.
//
// Usage:
//     job.StartExport(request);
//     connect(&job, &ResultWorkJob::progress, gauge, ...);
//     connect(&job, &ResultWorkJob::finished, this, [&] { if (job.Succeeded()) ... });

#include "results/ResultReport.h"
#include "results/ResultSchema.h"

#include <QObject>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <memory>

class QThread;

struct ExportRequest {
    ResultKind Kind = ResultKind::AutoTest;
    ResultSource Source;   // the file or the server's result set
    QVector<qint64> Ids;   // the rows found, in their order
    QStringList Headers;   // the grid's headers without the hidden column
    QString Format;        // "xlsx", "docx" or "csv"
    QString Target;
    QString Title;         // sheet name (xlsx) and title (docx)
    bool Landscape = false;
};

class ResultWorkJob : public QObject {
    Q_OBJECT
public:
    explicit ResultWorkJob(QObject* parent = nullptr);
    ~ResultWorkJob() override;   // cancels and waits for the worker

    // False when a job is still running.
    bool StartExport(const ExportRequest& request);
    bool StartReport(ResultKind kind, const ResultSource& source, const QVector<qint64>& ids, quint8 language);
    void Cancel();
    bool IsRunning() const { return thread_ != nullptr; }
    // Blocks until the worker ended and `finished` was emitted (tests, shutdown).
    void Wait();

    int RowsDone() const { return done_; }
    int RowCount() const { return total_; }
    bool Succeeded() const { return succeeded_; }
    bool WasCancelled() const { return cancelled_; }
    QString Error() const { return error_; }
    // The report built by StartReport (moved out).
    ReportTable TakeReport() { return std::move(report_); }

signals:
    void progress(int rowsDone, int rowCount);
    void finished();

private:
    bool Start(std::function<void()> work, int rowCount);
    bool Report(int done, int total);   // on the worker: records progress, false to stop
    void Ended();

    QThread* thread_ = nullptr;
    std::atomic<bool> cancel_{false};
    std::atomic<int> done_{0};
    std::atomic<int> reported_{-1};
    int total_ = 0;
    bool succeeded_ = false;
    bool cancelled_ = false;
    QString error_;
    ReportTable report_;
};

// Runs one export in the calling thread with its own connection to the result file.
bool RunExport(const ExportRequest& request, const std::function<bool(int, int)>& progress, QString* error);
