#include "results/ExportTarget.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>

ExportTarget::ExportTarget(const QString& targetPath)
    : target_(targetPath)
{
    const QFileInfo info(targetPath);
    work_ = info.dir().filePath(QStringLiteral(".") + info.fileName() + QStringLiteral(".part"));
    QFile::remove(work_);   // a leftover of an export that was killed
}

ExportTarget::~ExportTarget()
{
    if (!done_)
        Discard();
}

bool ExportTarget::Commit(QString* error)
{
    // rename() replaces the target in one step: readers see the old file or the new one.
    if (std::rename(QFile::encodeName(work_).constData(), QFile::encodeName(target_).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        Discard();
        return false;
    }
    done_ = true;
    return true;
}

void ExportTarget::Discard()
{
    QFile::remove(work_);
    done_ = true;
}
