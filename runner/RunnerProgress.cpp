/*
 * Writes job progress to two streams: text for people on out_.text and compact JSON objects, one
 * per line, on out_.json. Every text line goes through WriteLines, which first calls EndBar so
 * that no message lands in the middle of a bar drawn in place; barShown_ records whether the
 * cursor sits at the end of such a bar. The summary is built by Summary, extended by AddToSummary
 * and written by EndSummary, which then clears it. QtMessageRoute installs a process-wide Qt
 * message handler that sends messages to Diagnostic for as long as the route lives.
 */
#include "runner/RunnerProgress.h"

#include "runner/RunnerLanguage.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QThread>
#include <algorithm>
#include <cmath>

namespace {

// Shared by the handler and QtMessageRoute; both are set in the route's constructor and cleared in
// its destructor.
RunnerProgress* qtMessagesTo = nullptr;
QtMessageHandler qtMessagesBefore = nullptr;

void QtMessageToProgress(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // Only messages on the application's main thread reach the progress object, whose bar state is
    // unsynchronised; other messages, and all messages when no application exists, go to the
    // previous handler, or nowhere when there was none.
    if (qtMessagesTo && app && QThread::currentThread() == app->thread())
        qtMessagesTo->Diagnostic(text);
    else if (qtMessagesBefore)
        qtMessagesBefore(type, context, text);
}

} // namespace

RunnerProgress::QtMessageRoute::QtMessageRoute(RunnerProgress& progress)
{
    qtMessagesTo = &progress;
    // The previous handler is kept so that the destructor can restore it and messages from other
    // threads still reach it.
    qtMessagesBefore = qInstallMessageHandler(QtMessageToProgress);
}

RunnerProgress::QtMessageRoute::~QtMessageRoute()
{
    qInstallMessageHandler(qtMessagesBefore);
    qtMessagesTo = nullptr;
    qtMessagesBefore = nullptr;
}

QString RunnerProgress::ClockText(double seconds)
{
    // Rounds to the nearest second; a negative, NaN or infinite value gives 00:00:00. For example,
    // 3725.6 becomes 3726, which prints as "01:02:06". Hours are not wrapped, so 360000 s gives
    // "100:00:00".
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds + 0.5) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString RunnerProgress::BarText(double fraction, int width)
{
    const double held = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    // Truncates, so a fraction of 0.5 at width 30 gives 15 '#' and 15 '-'. The 1e-9 keeps a
    // product that floating point leaves just below a whole number from losing a mark.
    const int filled = int(held * width + 1e-9);
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) + QString(width - filled, QLatin1Char('-')) +
           QLatin1Char(']');
}

void RunnerProgress::Json(const QJsonObject& object)
{
    if (!out_.json)
        return;
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact);
    std::fwrite(line.constData(), 1, size_t(line.size()), out_.json);
    std::fputc('\n', out_.json);
    // Flushed after each object so that a script reading the pipe gets it at once.
    std::fflush(out_.json);
}

void RunnerProgress::WriteLines(const QString& text)
{
    EndBar();
    // Each line of a text of several lines carries the prefix, so that a log filtered by
    // it keeps them all.
    QString out;
    // A trailing newline yields one more, empty line with the prefix: "a\n" prints "taurex-run: a"
    // and then "taurex-run: ".
    for (const QString& line : text.split(QLatin1Char('\n')))
        out += QStringLiteral("taurex-run: ") + line + QLatin1Char('\n');
    std::fputs(out.toUtf8().constData(), out_.text);
    std::fflush(out_.text);
}

void RunnerProgress::EndBar()
{
    if (barShown_) {
        // Only ends the bar's line; the next Step draws a fresh bar on the line below.
        std::fputc('\n', out_.text);
        barShown_ = false;
    }
}

void RunnerProgress::Step(const QString& job, int step, int steps, int pass, double elapsedS, double remainingS)
{
    QJsonObject object{{QStringLiteral("type"), QStringLiteral("progress")},
                       {QStringLiteral("job"), job},
                       {QStringLiteral("step"), step},
                       {QStringLiteral("steps"), steps},
                       {QStringLiteral("pass"), pass},
                       {QStringLiteral("elapsed_s"), std::round(elapsedS * 1000.0) / 1000.0}};
    // A negative remaining time leaves remaining_s out of the JSON and shows "--:--:--" in the
    // text.
    if (remainingS >= 0)
        object.insert(QStringLiteral("remaining_s"), std::round(remainingS * 1000.0) / 1000.0);
    Json(object);
    // The JSON progress object has already gone out, so --quiet silences only the text.
    if (out_.quiet)
        return;
    const QString remaining = remainingS >= 0 ? ClockText(remainingS) : QStringLiteral("--:--:--");
    if (out_.textIsTerminal) {
        // With zero or negative steps, the bar is drawn empty.
        const double fraction = steps > 0 ? double(step) / steps : 0;
        // The leading carriage return moves the cursor back to the start of the line, so each call
        // draws over the previous bar.
        const QString line = QLatin1Char('\r') + BarText(fraction, 30) + QLatin1Char(' ') +
                             RunnerText("step %1/%2  pass %3  elapsed %4  remaining %5",
                                        "步骤 %1/%2  第 %3 遍  已用 %4  剩余 %5")
                                 .arg(step).arg(steps).arg(pass).arg(ClockText(elapsedS), remaining);
        std::fputs(line.toUtf8().constData(), out_.text);
        std::fputs("\x1b[K", out_.text);   // clears what a longer line left behind
        barShown_ = true;
    } else {
        // One line per step: a step told again (its progress redrawn) adds none.
        const QString stepKey = QStringLiteral("%1 %2/%3 %4").arg(job).arg(step).arg(steps).arg(pass);
        if (stepKey == lastStepLine_)
            return;
        lastStepLine_ = stepKey;
        const QString line = RunnerText("%1 step %2/%3 pass %4 elapsed %5 remaining %6\n",
                                        "%1 步骤 %2/%3 第 %4 遍 已用 %5 剩余 %6\n")
                                 .arg(JobText(job)).arg(step).arg(steps).arg(pass).arg(ClockText(elapsedS), remaining);
        std::fputs(line.toUtf8().constData(), out_.text);
    }
    std::fflush(out_.text);
}

void RunnerProgress::Reading(double volts, double amps, double watts, double elapsedS)
{
    if (!out_.json)
        return;   // readings go to JSON only
    // The load is read dozens of times a second; one a second is plenty for a log.
    if (lastReadingS_ >= 0 && elapsedS >= lastReadingS_ && elapsedS - lastReadingS_ < 1.0)
        return;
    lastReadingS_ = elapsedS;
    Json({{QStringLiteral("type"), QStringLiteral("reading")},
          {QStringLiteral("voltage_v"), volts},
          {QStringLiteral("current_a"), amps},
          {QStringLiteral("power_w"), watts},
          {QStringLiteral("elapsed_s"), std::round(elapsedS * 1000.0) / 1000.0}});
}

void RunnerProgress::Message(const QString& text)
{
    Json({{QStringLiteral("type"), QStringLiteral("message")}, {QStringLiteral("text"), text}});
    // Errors are shown even with --quiet: a script's log must say why a job failed.
    WriteLines(text);
}

void RunnerProgress::Diagnostic(const QString& text)
{
    WriteLines(text);
}

QString RunnerProgress::JobText(const QString& job)
{
    if (job == QLatin1String("list"))
        return RunnerText("list", "LIST");
    if (job == QLatin1String("gonogo"))
        return RunnerText("gonogo", "Go/NoGo");
    if (job == QLatin1String("battery"))
        return RunnerText("battery", "电池放电");
    // An unknown job name is shown as given.
    return job;
}

QString RunnerProgress::ResultText(const QString& result)
{
    static const struct {
        const char* result;
        const char* english;
        const char* chinese;
    } words[] = {
        {"done", "done", "完成"},
        {"passed", "passed", "合格"},
        {"failed", "failed", "不合格"},
        {"interrupted", "interrupted", "已中断"},
        {"load lost", "load lost", "负载连接中断"},
        {"not stored", "results not stored", "结果未能保存"},
        {"refused", "not started", "未能启动"},
    };
    // The "not stored" and "refused" results are shown to people in other words; any result not in
    // the table is shown unchanged.
    for (const auto& word : words)
        if (result == QLatin1String(word.result))
            return RunnerText(word.english, word.chinese);
    return result;
}

void RunnerProgress::Note(const QString& text)
{
    Json({{QStringLiteral("type"), QStringLiteral("message")}, {QStringLiteral("text"), text}});
    if (!out_.quiet)
        WriteLines(text);
}

void RunnerProgress::Summary(const QJsonObject& summary, const QString& details, bool toText)
{
    EndBar();
    // A second Summary before EndSummary replaces the first.
    summary_ = summary;
    summaryToText_ = toText;
    // Inserted after the copy, so "type" and "text" keys passed by the caller are overwritten. A
    // missing elapsed_s reads as 0 and shows as 00:00:00.
    summary_.insert(QStringLiteral("type"), QStringLiteral("summary"));
    summary_.insert(QStringLiteral("text"),
                    RunnerText("%1 %2: %3, elapsed %4", "%1 %2：%3，用时 %4")
                        .arg(JobText(summary.value(QStringLiteral("job")).toString()),
                             ResultText(summary.value(QStringLiteral("result")).toString()), details,
                             ClockText(summary.value(QStringLiteral("elapsed_s")).toDouble()))
                        .trimmed());
}

void RunnerProgress::AddToSummary(const QJsonObject& fields)
{
    // Fields given before any Summary are lost. A field whose key already exists replaces it,
    // "type" and "text" included.
    if (summary_.isEmpty())
        return;   // no job ran to sum up
    for (auto field = fields.begin(); field != fields.end(); ++field)
        summary_.insert(field.key(), field.value());
}

void RunnerProgress::EndSummary()
{
    if (summary_.isEmpty())
        return;
    Json(summary_);
    // --quiet or toText false leaves out only the text line; the JSON object is written either
    // way.
    if (!out_.quiet && summaryToText_)
        WriteLines(summary_.value(QStringLiteral("text")).toString());
    // Cleared, so a second EndSummary writes nothing.
    summary_ = QJsonObject();
}
