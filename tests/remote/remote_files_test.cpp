// Which stored files a client may name: plain names of existing files of the right type
// in the program folder, nothing else.
#include "remote/RemoteFileNames.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RemoteFileNames, OnlyPlainNamesOfStoredFilesOfTheType)
{
    QTemporaryDir root;
    QDir(root.path()).mkdir(QStringLiteral("program"));
    const QString folder = root.filePath(QStringLiteral("program"));
    for (const QString& name : {QStringLiteral("ramp.Gng"), QStringLiteral("Burn In.par"), QStringLiteral(".hidden.Gng")}) {
        QFile file(QDir(folder).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QFile outside(root.filePath(QStringLiteral("outside.Gng")));
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    // Links: one to a file beside it, one leading out of the folder.
    ASSERT_TRUE(QFile::link(QDir(folder).filePath(QStringLiteral("ramp.Gng")), QDir(folder).filePath(QStringLiteral("again.Gng"))));
    ASSERT_TRUE(QFile::link(outside.fileName(), QDir(folder).filePath(QStringLiteral("out.Gng"))));

    const std::vector<std::tuple<const char*, const char*, const char*>> cases{
        {"ramp", "Gng", "ramp.Gng"},
        {"ramp.Gng", "Gng", "ramp.Gng"},
        {" ramp.gng ", "Gng", nullptr},          // the file is ramp.Gng: names are exact
        {"Burn In.par", "Par", "Burn In.par"},
        {"Burn In", "Par", nullptr},             // Burn In.Par does not exist
        {"ramp.Gng", "Par", nullptr},
        {"../outside.Gng", "Gng", nullptr},
        {"../outside", "Gng", nullptr},
        {"sub/ramp.Gng", "Gng", nullptr},
        {"..\\\\outside.Gng", "Gng", nullptr},
        {".hidden.Gng", "Gng", nullptr},
        {"", "Gng", nullptr},
        {"missing", "Gng", nullptr},
        {"again", "Gng", "again.Gng"},
        {"out", "Gng", nullptr},
    };
    for (const auto& [name, suffix, expected] : cases) {
        const auto path = StoredFileInFolder(folder, QString::fromLatin1(name), QString::fromLatin1(suffix));
        if (!expected) {
            EXPECT_FALSE(path) << name << " -> " << (path ? path->toStdString() : "");
            continue;
        }
        ASSERT_TRUE(path) << name;
        EXPECT_EQ(*path, QDir(folder).filePath(QString::fromLatin1(expected))) << name;
    }
}
