#pragma once
// The language of taurex-run's own texts, chosen as a command-line tool's user expects:
// --lang en|zh first; else the program's language setting in the settings file in use
// (when that file sets a language instead of following the system); else the locale of
// the environment (LC_ALL, then LC_MESSAGES, then LANG: "zh…" is Chinese, all else
// English). The chosen language goes into UILanguage, so that the engines' messages
// follow the same choice.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace RunnerLanguage {
constexpr quint8 Chinese = 0;   // the numbering of UILanguage
constexpr quint8 English = 1;
}

// "en" or "zh" (any case); nothing for any other text.
std::optional<quint8> ParseRunnerLanguage(const QString& text);

// The language the settings file sets for the program; nothing when the file does not
// exist or follows the system's language (AutoDetectLanguage, the default).
std::optional<quint8> SettingsFileLanguage(const QString& settingsFile);

// Chinese when the first of LC_ALL, LC_MESSAGES, LANG that is set and not empty starts
// with "zh"; English otherwise.
quint8 EnvironmentLanguage(const QProcessEnvironment& environment);

quint8 ChooseRunnerLanguage(std::optional<quint8> option, const QString& settingsFile,
                            const QProcessEnvironment& environment);

// What the command line says about the language before it is read in full, so that even
// the message about a bad line is in the user's language: the --lang value (when it is a
// language) and the settings file (--config, else syscfg.ini in `programFolder` when there
// is one).
struct RunnerLanguageHints {
    std::optional<quint8> option;
    QString settingsFile;
};
RunnerLanguageHints PeekRunnerLanguageHints(const QStringList& arguments, const QString& programFolder);

// `english` or `chinese` after UILanguage.
QString RunnerText(const char* english, const char* chinese);
