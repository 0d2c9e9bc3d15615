/*
 * Builds the manual's index path for each language and opens pages through a replaceable opener
 * held in a function-local static; while that opener is empty, pages go to the desktop's handler.
 */
#include "shell/HelpManual.h"

#include <QDesktopServices>
#include <QDir>

namespace {
ManualOpener& InstalledOpener()
{
    static ManualOpener opener;
    return opener;
}
} // namespace

QString ManualIndexPath(const QString& programFolder, quint8 language)
{
    // Only language 0 picks zh; 1, 2 or any other value picks en.
    const QString folder = language == 0 ? QStringLiteral("zh") : QStringLiteral("en");
    return QDir(programFolder).filePath(QStringLiteral("manual/%1/index.html").arg(folder));
}

ManualOpener SetManualOpener(ManualOpener opener)
{
    ManualOpener previous = std::move(InstalledOpener());
    InstalledOpener() = std::move(opener);
    return previous;
}

bool OpenManualPage(const QUrl& url)
{
    if (const ManualOpener& opener = InstalledOpener())
        return opener(url);
    return QDesktopServices::openUrl(url);
}
