/*
 * Reaches the Chinese texts in two ways. InstallLanguage replaces the application-wide
 * translators. TextInLanguage looks up a single text in a translator it caches per file, whatever
 * is installed at the moment.
 */
#include "ui/Language.h"

#include <QCoreApplication>
#include <QDir>
#include <QTranslator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
std::vector<std::unique_ptr<QTranslator>>& Installed()
{
    static std::vector<std::unique_ptr<QTranslator>> translators;
    return translators;
}
} // namespace

// Each call first removes and frees the translators of the last call. For Chinese, every .qm file
// under :/i18n is then tried in name order, and only those that load are installed and kept.
void InstallLanguage(quint8 language)
{
    auto& installed = Installed();
    for (auto& translator : installed)
        QCoreApplication::removeTranslator(translator.get());
    installed.clear();
    if (language != 0)
        return;
    const QDir folder(QStringLiteral(":/i18n"));
    for (const QString& name : folder.entryList({QStringLiteral("*.qm")}, QDir::Files, QDir::Name)) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(folder.filePath(name))) {
            QCoreApplication::installTranslator(translator.get());
            installed.push_back(std::move(translator));
        }
    }
}

QString TextInLanguage(quint8 language, const char* qmName, const char* context, const char* source)
{
    if (language == 0) {
        // Each file is loaded once and kept for the rest of the run.
        static std::map<std::string, std::unique_ptr<QTranslator>> files;
        // A file that fails to load keeps its empty translator, so the warning comes once and
        // later lookups fall back to the source.
        auto& translator = files[qmName];
        if (!translator) {
            translator = std::make_unique<QTranslator>();
            if (!translator->load(QStringLiteral(":/i18n/%1.qm").arg(QString::fromLatin1(qmName))))
                qWarning("No translation file %s", qmName);
        }
        const QString chinese = translator->translate(context, source);
        if (!chinese.isEmpty())
            return chinese;
    }
    return QString::fromUtf8(source);
}
