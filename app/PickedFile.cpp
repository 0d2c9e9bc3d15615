/*
 * Classifies a picked path from its file-system entry alone. It checks, in a fixed order, that the
 * file exists, that it is a regular file, its size and then read permission, and returns the first
 * problem found. PickedFileProblemText turns that problem into a sentence in Chinese or English
 * with the path filled in.
 */
#include "app/PickedFile.h"

#include <QFileInfo>

PickedFileProblem CheckPickedFile(const QString& path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.exists())
        return PickedFileProblem::Missing;
    // isFile() follows links to their target: a link to a pipe is a pipe.
    if (!info.isFile())
        return PickedFileProblem::NotRegularFile;
    // Size is tested before permission, so a too-large file that the user also may not read is
    // reported as too large.
    if (info.size() > maxBytes)
        return PickedFileProblem::TooLarge;
    // This tests the permissions recorded for the file; the file is not opened.
    if (!info.isReadable())
        return PickedFileProblem::Unreadable;
    return PickedFileProblem::None;
}

QString PickedFileProblemText(PickedFileProblem problem, const QString& path, quint8 language)
{
    const bool chinese = language == 0;
    switch (problem) {
    case PickedFileProblem::None:
        return {};
    case PickedFileProblem::Missing:
        return chinese ? QStringLiteral("文件不存在：%1").arg(path) : QStringLiteral("The file does not exist: %1").arg(path);
    case PickedFileProblem::NotRegularFile:
        return chinese ? QStringLiteral("不是普通文件（文件夹、管道或设备），未打开：%1").arg(path)
                       : QStringLiteral("Not a regular file (a folder, pipe or device); it was not opened: %1").arg(path);
    case PickedFileProblem::TooLarge:
        return chinese ? QStringLiteral("文件太大，不是本程序的文件，未打开：%1").arg(path)
                       : QStringLiteral("The file is too large to be one of this program's files; it was not opened: %1")
                             .arg(path);
    case PickedFileProblem::Unreadable:
        return chinese ? QStringLiteral("没有读取此文件的权限：%1").arg(path)
                       : QStringLiteral("The file cannot be read (no permission): %1").arg(path);
    }
    // Reached only for a value outside the listed enumerators, and it gives empty text, as None
    // does.
    return {};
}
