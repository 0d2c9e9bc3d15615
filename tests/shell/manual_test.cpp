// The user manual the build places beside the program: both languages hold the same
// pages, and no link of any page leads nowhere.
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QString ShippedManual()
{
    // This is the manual folder the build places beside the test binary.
    return TestBinaryPath(QStringLiteral("manual"));
}

QStringList Pages(const QString& language)
{
    // Only the .html files directly inside one language folder are listed, sorted by name. Two
    // lists are therefore equal only when both folders hold the same file names.
    return QDir(ShippedManual() + QLatin1Char('/') + language).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

TEST(UserManual, BothLanguagesHoldTheSamePages)
{
    const QStringList english = Pages(QStringLiteral("en"));
    EXPECT_TRUE(english.contains(QStringLiteral("index.html")));
    // Besides index.html, at least one more page must exist.
    EXPECT_GE(english.size(), 2);
    EXPECT_EQ(english, Pages(QStringLiteral("zh")));
}

TEST(UserManual, EveryLinkLeadsToAPageOrAPlaceThatExists)
{
    // This captures the value of each double-quoted href. Single-quoted or unquoted links are not
    // checked.
    const QRegularExpression href(QStringLiteral(R"re(href="([^"]+)")re"));
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("zh")}) {
        for (const QString& page : Pages(language)) {
            SCOPED_TRACE((language + QLatin1Char('/') + page).toStdString());
            const QString path = ShippedManual() + QLatin1Char('/') + language + QLatin1Char('/') + page;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString html = QString::fromUtf8(file.readAll());
            EXPECT_TRUE(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
            for (auto it = href.globalMatch(html); it.hasNext();) {
                const QString target = it.next().captured(1);
                // Links starting with "http" are skipped, so the test never needs the network.
                if (target.startsWith(QLatin1String("http")))
                    continue;
                const QUrl url(target);
                const QString file = url.path();
                // A link with no path, only a fragment, resolves to the page it is on. Any other
                // link resolves relative to that page's folder.
                const QString resolved = QFileInfo(path).dir().filePath(file.isEmpty() ? page : file);
                EXPECT_TRUE(QFileInfo::exists(resolved)) << target.toStdString();
                if (url.hasFragment()) {
                    QFile linked(resolved);
                    ASSERT_TRUE(linked.open(QIODevice::ReadOnly));
                    // For a fragment, the target file must contain id="<fragment>" literally.
                    EXPECT_TRUE(QString::fromUtf8(linked.readAll()).contains(QStringLiteral("id=\"%1\"").arg(url.fragment())))
                        << target.toStdString();
                }
            }
        }
    }
}

} // namespace
