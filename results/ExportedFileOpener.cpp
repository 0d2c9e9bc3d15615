/*
 * Keeps one replaceable opener in a function-local static that defaults to
 * QDesktopServices::openUrl; OpenExportedFile calls it only when it is not empty.
 */
#include "results/ResultExport.h"

#include <QDesktopServices>
#include <QUrl>

namespace {
ExportedFileOpener& Opener()
{
    static ExportedFileOpener opener = [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}
} // namespace

ExportedFileOpener SetExportedFileOpener(ExportedFileOpener opener)
{
    ExportedFileOpener previous = std::move(Opener());
    Opener() = std::move(opener);
    return previous;
}

void OpenExportedFile(const QString& path)
{
    if (Opener())
        Opener()(path);
}
