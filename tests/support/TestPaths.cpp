#include "tests/support/TestPaths.h"

#include <QDir>

// The build defines both for this file alone: other objects stay free of the clone's
// absolute paths, so the compiler cache serves them to a clone in another folder.
QString TestSourceDir()
{
    return QStringLiteral(TAUREX_TEST_SOURCE_DIR);
}

QString TestBinaryDir()
{
    return QStringLiteral(TAUREX_TEST_BINARY_DIR);
}

QString TestSourcePath(const QString& relative)
{
    return QDir(TestSourceDir()).filePath(relative);
}

QString TestBinaryPath(const QString& relative)
{
    return QDir(TestBinaryDir()).filePath(relative);
}
