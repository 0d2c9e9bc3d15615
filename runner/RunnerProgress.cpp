#include "runner/RunnerProgress.h"

#include <QJsonDocument>
#include <algorithm>
#include <cmath>

QString RunnerProgress::ClockText(double seconds)
{
    const qint64 whole = std::isfinite(seconds) && seconds > 0 ? qint64(seconds + 0.5) : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(whole / 3600, 2, 10, QLatin1Char('0'))
        .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString RunnerProgress::BarText(double fraction, int width)
{
    const double held = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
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
    std::fflush(out_.json);
}

void RunnerProgress::EndBar()
{
    if (barShown_) {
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
    if (remainingS >= 0)
        object.insert(QStringLiteral("remaining_s"), std::round(remainingS * 1000.0) / 1000.0);
    Json(object);
    if (out_.quiet)
        return;
    const QString remaining = remainingS >= 0 ? ClockText(remainingS) : QStringLiteral("--:--:--");
    if (out_.textIsTerminal) {
        const double fraction = steps > 0 ? double(step) / steps : 0;
        const QString line = QStringLiteral("\r%1 step %2/%3  pass %4  elapsed %5  remaining %6")
                                 .arg(BarText(fraction, 30)).arg(step).arg(steps).arg(pass)
                                 .arg(ClockText(elapsedS), remaining);
        std::fputs(line.toUtf8().constData(), out_.text);
        std::fputs("\x1b[K", out_.text);   // clears what a longer line left behind
        barShown_ = true;
    } else {
        const QString line = QStringLiteral("%1 step %2/%3 pass %4 elapsed %5 remaining %6\n")
                                 .arg(job).arg(step).arg(steps).arg(pass).arg(ClockText(elapsedS), remaining);
        std::fputs(line.toUtf8().constData(), out_.text);
    }
    std::fflush(out_.text);
}

void RunnerProgress::Reading(double volts, double amps, double watts, double elapsedS)
{
    if (!out_.json)
        return;   // readings go to JSON only
    Json({{QStringLiteral("type"), QStringLiteral("reading")},
          {QStringLiteral("voltage_v"), volts},
          {QStringLiteral("current_a"), amps},
          {QStringLiteral("power_w"), watts},
          {QStringLiteral("elapsed_s"), std::round(elapsedS * 1000.0) / 1000.0}});
}

void RunnerProgress::Message(const QString& text)
{
    Json({{QStringLiteral("type"), QStringLiteral("message")}, {QStringLiteral("text"), text}});
    EndBar();
    // Errors are shown even with --quiet: a script's log must say why a job failed.
    std::fputs((QStringLiteral("taurex-run: ") + text + QLatin1Char('\n')).toUtf8().constData(), out_.text);
    std::fflush(out_.text);
}

void RunnerProgress::Note(const QString& text)
{
    Json({{QStringLiteral("type"), QStringLiteral("message")}, {QStringLiteral("text"), text}});
    if (out_.quiet)
        return;
    EndBar();
    std::fputs((QStringLiteral("taurex-run: ") + text + QLatin1Char('\n')).toUtf8().constData(), out_.text);
    std::fflush(out_.text);
}

void RunnerProgress::Summary(const QJsonObject& summary)
{
    EndBar();
    summary_ = summary;
    summary_.insert(QStringLiteral("type"), QStringLiteral("summary"));
}

void RunnerProgress::AddToSummary(const QJsonObject& fields)
{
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
    summary_ = QJsonObject();
}
