// taurex-run: LIST jobs on the load without a window, for production lines and scripts.
#include "app/DataStru.h"
#include "runner/RunnerCommandLine.h"
#include "runner/RunnerLanguage.h"
#include "runner/RunnerProgress.h"
#include "runner/RunnerSession.h"
#include "runner/StopSignals.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <clocale>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Qt's own event loop: the runner wakes for every poll of the load, and the GLib loop
    // costs noticeably more per wake-up. A QT_NO_GLIB already set by the caller holds.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
    // Numbers in C form for the C library, as in the window program.
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setApplicationName(QStringLiteral("taurex-run"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAUREX_VERSION));
    // Stop signals are caught from the start: a stop while the load is being reached
    // still hands it back.
    StopSignals stop;

    // The language first, so that a message about a bad line is already in it.
    const QStringList arguments = app.arguments().mid(1);
    const RunnerLanguageHints hints = PeekRunnerLanguageHints(arguments, QCoreApplication::applicationDirPath());
    UILanguage = ChooseRunnerLanguage(hints.option, hints.settingsFile, QProcessEnvironment::systemEnvironment());

    const RunnerCommandLine line = ParseRunnerCommandLine(arguments);
    if (line.help) {
        std::fputs(RunnerHelpText(UILanguage).toUtf8().constData(), stdout);
        return RunnerExit::Done;
    }
    if (!line.options) {
        const QString text = QStringLiteral("taurex-run: ") + line.error + QLatin1Char('\n') +
                             RunnerText("Try 'taurex-run --help' for the options and exit codes.\n",
                                        "选项和退出码见 'taurex-run --help'。\n");
        std::fputs(text.toUtf8().constData(), stderr);
        if (arguments.contains(QStringLiteral("--json"))) {
            // A script reading the JSON lines gets its summary on this way out too.
            RunnerProgress::Output output;
            output.json = stdout;
            RunnerProgress refusal(output);
            QJsonObject summary{{QStringLiteral("result"), QStringLiteral("refused")},
                                {QStringLiteral("exit_code"), RunnerExit::BadCommandLine},
                                {QStringLiteral("elapsed_s"), 0}};
            for (const RunnerJob job : {RunnerJob::List, RunnerJob::GoNoGo, RunnerJob::Battery})
                if (arguments.first() == RunnerJobName(job))
                    summary.insert(QStringLiteral("job"), RunnerJobName(job));
            refusal.Summary(summary, line.error, false);   // the reason is on stderr already
            refusal.EndSummary();
        }
        return RunnerExit::BadCommandLine;
    }
    RunnerProgress::Output output;
    output.textIsTerminal = ::isatty(STDERR_FILENO) != 0;
    output.quiet = line.options->quiet;
    output.json = line.options->json ? stdout : nullptr;
    RunnerProgress progress(output);
    // A warning of Qt's during the run ends the bar's line before it is shown.
    const RunnerProgress::QtMessageRoute qtMessages(progress);
    RunnerSession session(*line.options, QCoreApplication::applicationDirPath(), progress, stop);
    return session.Run();
}
