/*
 * Picks the language of the runner's texts from three sources in order of priority: an explicit
 * --lang value, the settings file's manual language, then the environment's locale.
 * PeekRunnerLanguageHints scans the raw arguments for --lang and --config before the full parse,
 * and its two results are the inputs ChooseRunnerLanguage needs along with the environment.
 * RunnerText reads the global UILanguage on every call, so its texts follow whatever value was
 * last stored there.
 */
#include "runner/RunnerLanguage.h"

#include "app/DataStru.h"
#include "app/IniFile.h"

#include <QDir>
#include <QFileInfo>

std::optional<quint8> ParseRunnerLanguage(const QString& text)
{
    const QString lower = text.toLower();
    if (lower == QLatin1String("en"))
        return RunnerLanguage::English;
    if (lower == QLatin1String("zh"))
        return RunnerLanguage::Chinese;
    return std::nullopt;
}

std::optional<quint8> SettingsFileLanguage(const QString& settingsFile)
{
    // A path that is empty, missing or not a regular file counts as no setting, so
    // ChooseRunnerLanguage falls back to the environment.
    if (settingsFile.isEmpty() || !QFileInfo(settingsFile).isFile())
        return std::nullopt;
    // The keys of the settings dialog's language group: "detect" on by default; with it
    // off, ManualLanguage 0 is Chinese and 1 English.
    const QString section = QStringLiteral("SystemPara");
    const IniFile file(settingsFile);
    // A missing AutoDetectLanguage key reads as 1, so a file that lacks it counts as following the
    // system.
    if (file.ReadInteger(section, QStringLiteral("AutoDetectLanguage"), 1) != 0)
        return std::nullopt;
    // Any nonzero ManualLanguage is English, e.g. 2 also gives English; a missing key gives
    // Chinese.
    return file.ReadInteger(section, QStringLiteral("ManualLanguage"), 0) != 0 ? RunnerLanguage::English
                                                                              : RunnerLanguage::Chinese;
}

quint8 EnvironmentLanguage(const QProcessEnvironment& environment)
{
    // The order in which the C library looks for the language of messages.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = environment.value(QLatin1String(name));
        // An empty variable is skipped like an unset one, but the first non-empty one decides
        // alone: LC_ALL=C gives English without LANG being looked at.
        if (!value.isEmpty())
            return value.startsWith(QLatin1String("zh")) ? RunnerLanguage::Chinese : RunnerLanguage::English;
    }
    return RunnerLanguage::English;
}

quint8 ChooseRunnerLanguage(std::optional<quint8> option, const QString& settingsFile,
                            const QProcessEnvironment& environment)
{
    if (option)
        return *option;
    if (const auto fromSettings = SettingsFileLanguage(settingsFile))
        return *fromSettings;
    return EnvironmentLanguage(environment);
}

RunnerLanguageHints PeekRunnerLanguageHints(const QStringList& arguments, const QString& programFolder)
{
    RunnerLanguageHints hints;
    QString config;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        for (const QLatin1String name : {QLatin1String("--lang"), QLatin1String("--config")}) {
            QString value;
            // Takes both "--lang zh" and "--lang=zh"; a final "--lang" with nothing after it is
            // ignored. Later occurrences replace earlier ones, so a later invalid --lang value
            // turns an earlier valid one back into nothing.
            if (argument == name && i + 1 < arguments.size())
                value = arguments[i + 1];
            else if (argument.startsWith(name + QLatin1Char('=')))
                value = argument.mid(name.size() + 1);
            else
                continue;
            if (name == QLatin1String("--lang"))
                hints.option = ParseRunnerLanguage(value);
            else
                config = value;
        }
    }
    // An explicit --config is kept even when the file does not exist (SettingsFileLanguage then
    // gives nothing); the default syscfg.ini is used only when it exists.
    if (!config.isEmpty()) {
        hints.settingsFile = config;
    } else {
        const QString beside = QDir(programFolder).filePath(QStringLiteral("syscfg.ini"));
        if (QFileInfo::exists(beside))
            hints.settingsFile = beside;
    }
    return hints;
}

QString RunnerText(const char* english, const char* chinese)
{
    // Any UILanguage value other than 0 selects the English text.
    return UILanguage == RunnerLanguage::Chinese ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}
