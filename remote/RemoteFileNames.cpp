#include "remote/RemoteFileNames.h"

#include <QDir>
#include <QFileInfo>

std::optional<QString> StoredFileInFolder(const QString& folder, const QString& name, const QString& suffix)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('.')) || trimmed.contains(QLatin1Char('/'))
        || trimmed.contains(QLatin1Char('\\')) || trimmed.contains(QChar(0)))
        return std::nullopt;
    QString fileName = trimmed;
    const QString type = QFileInfo(fileName).suffix();
    if (type.isEmpty())
        fileName += QLatin1Char('.') + suffix;
    else if (type.compare(suffix, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QFileInfo file(QDir(folder).filePath(fileName));
    if (!file.isFile())
        return std::nullopt;
    return file.filePath();
}
