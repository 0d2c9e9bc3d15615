/*
 * Resolves a client-given name to a file in the folder through staged checks. Each failing stage
 * goes through Refused, which records the problem and returns nothing. The name is screened as
 * text first, then its type is added or matched, then the file is checked on disk with any link
 * resolved.
 */
#include "remote/RemoteFileNames.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::optional<QString> Refused(StoredFileProblem* problem, StoredFileProblem why)
{
    if (problem)
        *problem = why;
    return std::nullopt;
}

} // namespace

std::optional<QString> StoredFileInFolder(const QString& folder, const QString& name, const QString& suffix,
                                          StoredFileProblem* problem)
{
    // Reset first, so a caller reusing the variable never sees an earlier refusal after a success.
    if (problem)
        *problem = StoredFileProblem::None;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('.')) || trimmed.contains(QLatin1Char('/'))
        || trimmed.contains(QLatin1Char('\\')) || trimmed.contains(QChar(0)))
        return Refused(problem, StoredFileProblem::NameError);
    QString fileName = trimmed;
    const QString type = QFileInfo(fileName).suffix();
    // A name such as "Run1" gets ".Par" appended, while "Run1.par" passes because the type compare
    // ignores case.
    if (type.isEmpty())
        fileName += QLatin1Char('.') + suffix;
    else if (type.compare(suffix, Qt::CaseInsensitive) != 0)
        return Refused(problem, StoredFileProblem::NameError);
    const QFileInfo file(QDir(folder).filePath(fileName));
    // A dangling link passes here on purpose: its canonical path is empty, so the next check
    // refuses it as NameError rather than Missing.
    if (!file.exists() && !file.isSymLink())
        return Refused(problem, StoredFileProblem::Missing);
    // A link in the folder may point anywhere: only what ends up inside the folder counts.
    const QString target = file.canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (target.isEmpty() || canonicalFolder.isEmpty() || QFileInfo(target).absolutePath() != canonicalFolder)
        return Refused(problem, StoredFileProblem::NameError);
    if (!file.isFile())
        return Refused(problem, StoredFileProblem::NameError);
    return file.filePath();
}
