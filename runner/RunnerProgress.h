#pragma once
// What the runner tells while a job runs. On stderr: a bar with the step, the elapsed and
// the remaining time when stderr is a terminal (redrawn in place), plain lines otherwise
// (one per step, for logs), nothing with --quiet. With --json, one JSON object per line on
// stdout: {"type":"progress"…}, {"type":"reading"…}, {"type":"message"…} and last
// {"type":"summary"…}. Words for people follow UILanguage; JSON keys and the values
// scripts branch on ("job", "result") stay English, the "text" of a message or summary
// follows the language.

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
    // A reading of the load; one a second at most goes out (the others are dropped).
    void Reading(double volts, double amps, double watts, double elapsedS);
    // A line for people (errors, the hand-back); also a {"type":"message"} object.
    void Message(const QString& text);
    // A line for people that --quiet leaves out; also a {"type":"message"} object.
    void Note(const QString& text);
    // The end of the job: `summary` holds "job", "result" and "elapsed_s" at least;
    // `details` (counts for people) goes into the summary line on stderr and the "text"
    // field. The summary is kept until EndSummary() writes it, so that what happens after
    // the job (the upload to the result server) can still be added; it is always the last
    // JSON line, and its line the last on stderr.
    // `toText` false: the summary goes to the JSON lines only (a way out whose reason was
    // just told on stderr).
    void Summary(const QJsonObject& summary, const QString& details, bool toText = true);
    void AddToSummary(const QJsonObject& fields);
    void EndSummary();

    // A line of Qt's own (a library's warning) on stderr: the bar's line is ended first and
    // the line is shown even with --quiet. It does not go to the JSON lines, which scripts read.
    void Diagnostic(const QString& text);

    // While one lives, Qt's messages from the runner's own thread go to Diagnostic() of
    // `progress`, so that they never break into the bar's line; messages of other threads
    // keep the way they had.
    class QtMessageRoute {
    public:
        explicit QtMessageRoute(RunnerProgress& progress);
        ~QtMessageRoute();
        QtMessageRoute(const QtMessageRoute&) = delete;
        QtMessageRoute& operator=(const QtMessageRoute&) = delete;
    };

    // The job's name for people: "list", "gonogo", "battery" in English.
    static QString JobText(const QString& job);
    // A summary's "result" value for people ("done", "failed", …).
    static QString ResultText(const QString& result);

    // "01:02:03".
    static QString ClockText(double seconds);
    // "[#####-----]" for a fraction 0 … 1 at `width` marks.
    static QString BarText(double fraction, int width);

private:
    void EndBar();
    // `text` on stderr, "taurex-run: " before each of its lines.
    void WriteLines(const QString& text);
    void Json(const QJsonObject& object);

    Output out_;
    bool barShown_ = false;
    double lastReadingS_ = -1;   // elapsed time of the last reading written
    QString lastStepLine_;       // job, step and pass of the last plain progress line
    QJsonObject summary_;   // waiting for EndSummary(); empty: none
    bool summaryToText_ = true;
};
