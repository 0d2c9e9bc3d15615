#pragma once
// What the runner tells while a job runs. On stderr: a bar with the step, the elapsed and
// the remaining time when stderr is a terminal (redrawn in place), plain lines otherwise
// (one per step, for logs), nothing with --quiet. With --json, one JSON object per line on
// stdout: {"type":"progress"…}, {"type":"reading"…}, {"type":"message"…} and last
// {"type":"summary"…}.

#include <QJsonObject>
#include <QString>
#include <cstdio>

class RunnerProgress {
public:
    struct Output {
        FILE* text = stderr;       // progress for people
        bool textIsTerminal = false;
        bool quiet = false;
        FILE* json = nullptr;      // JSON lines; null without --json
    };
    explicit RunnerProgress(const Output& output) : out_(output) {}

    // Step `step` of `steps` is running; times in seconds (remaining < 0: unknown).
    void Step(const QString& job, int step, int steps, int pass, double elapsedS, double remainingS);
    void Reading(double volts, double amps, double watts, double elapsedS);
    // A line for people (errors, the hand-back); also a {"type":"message"} object.
    void Message(const QString& text);
    // A line for people that --quiet leaves out; also a {"type":"message"} object.
    void Note(const QString& text);
    // The job's summary is kept until EndSummary() writes it, so that what happens after
    // the job (the upload to the result server) can still be added; it is always the last
    // JSON line.
    void Summary(const QJsonObject& summary);
    void AddToSummary(const QJsonObject& fields);
    void EndSummary();

    // "01:02:03".
    static QString ClockText(double seconds);
    // "[#####-----]" for a fraction 0 … 1 at `width` marks.
    static QString BarText(double fraction, int width);

private:
    void EndBar();
    void Json(const QJsonObject& object);

    Output out_;
    bool barShown_ = false;
    QJsonObject summary_;   // waiting for EndSummary(); empty: none
};
