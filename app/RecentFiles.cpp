/*
 * Keeps a newest-first list of file paths for each kind in the RecentFiles section of an INI file.
 * StoredFiles reads the numbered slots and closes any gaps. ReadRecentFiles then drops paths that
 * no longer exist on disk. AddRecentFile moves a path to the front and rewrites every slot in one
 * update.
 */
#include "app/RecentFiles.h"

#include "app/IniFile.h"

#include <QFileInfo>

namespace {
const QString Section = QStringLiteral("RecentFiles");

// Empty slots are skipped: with Config1 empty and Config2 set, the list starts with Config2's
// path. Paths missing from disk are kept here, so AddRecentFile writes them back.
QStringList StoredFiles(const IniFile& file, const QString& kind)
{
    QStringList files;
    for (int i = 1; i <= RecentFilesKept; ++i) {
        const QString path = file.ReadWholeString(Section, kind + QString::number(i), QString());
        if (!path.isEmpty())
            files << path;
    }
    return files;
}
} // namespace

QStringList ReadRecentFiles(const QString& iniPath, const QString& kind)
{
    QStringList existing;
    for (const QString& path : StoredFiles(IniFile(iniPath), kind))
        if (QFileInfo::exists(path))
            existing << path;
    return existing;
}

void AddRecentFile(const QString& iniPath, const QString& kind, const QString& path)
{
    // The path is made absolute so that removeAll finds the earlier entry when the same file is
    // given relative to the current folder.
    const QString full = QFileInfo(path).absoluteFilePath();
    IniFile file(iniPath);
    QStringList files = StoredFiles(file, kind);
    files.removeAll(full);
    // With six paths stored and a new one added, the list holds seven; the write loop stores only
    // the first six, so the oldest drops out.
    files.prepend(full);
    file.BeginUpdate();
    // Keys are never deleted: slots past the end of the list are written empty.
    for (int i = 0; i < RecentFilesKept; ++i)
        file.WriteString(Section, kind + QString::number(i + 1), files.value(i));
    file.EndUpdate();
}
