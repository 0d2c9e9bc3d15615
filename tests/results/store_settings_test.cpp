// The [ResultStore] section of syscfg.ini: what is read for each way it can be written,
// what is written (never a password), and which settings the server back end refuses.
#include "ResultTestSupport.h"

#include "app/IniFile.h"
#include "results/ResultStoreSettings.h"

#include <QFile>

using namespace resulttest;

namespace {
// The bytes are written as given into syscfg.ini, truncating it, so repeated calls in one folder
// (487–488) each leave only the latest text.
QString WriteIni(const QTemporaryDir& dir, const QByteArray& text)
{
    const QString path = dir.filePath(QStringLiteral("syscfg.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
    return path;
}
} // namespace

TEST(ResultStoreSettingsFile, ReadsEachWayTheSectionMayBeWritten)
{
    const QString longHost = QStringLiteral("results-server.production-line-4.example.internal");
    struct Case {
        const char* name;
        QByteArray text;
        ResultBackend backend;
        QString host;
        int port;
        QString station;
    };
    // Keys that are missing or unreadable fall back to Files, an empty host, port 5432 and
    // DefaultStationName().
    const Case cases[] = {
        {"no section", "[SystemPara]\nLanguage=1\n", ResultBackend::Files, "", 5432, DefaultStationName()},
        {"server, every key", "[ResultStore]\nBackend=postgresql\nHost=db1\nPort=5433\nDatabase=lab\nUser=bench\nStation=Bench 7\n",
         ResultBackend::PostgreSql, "db1", 5433, "Bench 7"},
        {"case and blanks as people type them", "[resultstore]\nbackend = PostgreSQL \nhost= db1 \n", ResultBackend::PostgreSql,
         "db1", 5432, DefaultStationName()},
        {"unknown back end stays local", "[ResultStore]\nBackend=mysql\nHost=db1\n", ResultBackend::Files, "db1", 5432,
         DefaultStationName()},
        {"port out of range", "[ResultStore]\nBackend=postgresql\nPort=70000\n", ResultBackend::PostgreSql, "", 5432,
         DefaultStationName()},
        {"port not a number", "[ResultStore]\nPort=abc\n", ResultBackend::Files, "", 5432, DefaultStationName()},
        {"long host name is not cut", "[ResultStore]\nHost=" + longHost.toUtf8() + "\n", ResultBackend::Files, longHost, 5432,
         DefaultStationName()},
        {"empty station is the host name", "[ResultStore]\nStation=\n", ResultBackend::Files, "", 5432, DefaultStationName()},
    };
    // SslMode is prefer unless set, as for libpq.
    {
        QTemporaryDir dir;
        EXPECT_EQ(ReadResultStoreSettings(WriteIni(dir, "[ResultStore]\nBackend=postgresql\n")).SslMode, QStringLiteral("prefer"));
        // SslMode is trimmed and lowercased, so " Verify-Full " reads as verify-full.
        EXPECT_EQ(ReadResultStoreSettings(WriteIni(dir, "[ResultStore]\nSslMode= Verify-Full \n")).SslMode, QStringLiteral("verify-full"));
    }
    // localhost, any 127.x.x.x address, ::1 and a socket directory path such as /run/postgresql
    // count as loopback; ::2 and LAN addresses do not.
    for (const char* host : {"localhost", "127.0.0.1", "127.8.9.1", "::1", "/run/postgresql"})
        EXPECT_TRUE(IsLoopbackHost(QString::fromLatin1(host))) << host;
    for (const char* host : {"db1", "192.168.4.20", "results.example.lan", "::2"})
        EXPECT_FALSE(IsLoopbackHost(QString::fromLatin1(host))) << host;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const ResultStoreSettings s = ReadResultStoreSettings(WriteIni(dir, c.text));
        EXPECT_EQ(s.Backend, c.backend);
        EXPECT_EQ(s.Host, c.host);
        EXPECT_EQ(s.Port, c.port);
        EXPECT_EQ(s.Station, c.station);
    }
    // A non-empty default keeps the empty-station case meaningful, since an empty default would
    // match an empty station either way.
    EXPECT_FALSE(DefaultStationName().isEmpty());
}

TEST(ResultStoreSettingsFile, WritesTheKeysBesideTheOtherSectionsAndNoPassword)
{
    QTemporaryDir dir;
    // An existing file with a comment and CRLF line endings must keep its content intact ahead of
    // the new section.
    const QString path = WriteIni(dir, "; bench settings\r\n[SystemPara]\r\nLanguage=1\r\n");
    ResultStoreSettings s;
    s.Backend = ResultBackend::PostgreSql;
    s.Host = QStringLiteral("results-server.production-line-4.example.internal");
    s.Port = 6543;
    s.Database = QStringLiteral("lab results");
    s.User = QStringLiteral("bench");
    // Quotes, spaces and Chinese characters in the station and a space in the certificate path
    // must survive the write and read back unchanged.
    s.Station = QStringLiteral("工位 7 \"east\"");
    s.SslMode = QStringLiteral("verify-full");
    s.SslRootCert = QStringLiteral("/etc/taurex/lab root.crt");
    ASSERT_TRUE(WriteResultStoreSettings(path, s));
    EXPECT_EQ(ReadResultStoreSettings(path), s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("; bench settings\r\n[SystemPara]\r\nLanguage=1\r\n")) << text.constData();
    // The section follows the file's CRLF line endings, and the back end is written in lowercase.
    EXPECT_TRUE(text.contains("[ResultStore]\r\nBackend=postgresql\r\nHost=results-server")) << text.constData();
    // No key or value containing "password", in any case, is ever written.
    EXPECT_FALSE(text.toLower().contains("password"));
    // Back to local files: the server keys stay for the next time.
    s.Backend = ResultBackend::Files;
    ASSERT_TRUE(WriteResultStoreSettings(path, s));
    // With the back end switched to Files, Host, Port and the other server keys still read back as
    // they were written.
    EXPECT_EQ(ReadResultStoreSettings(path), s);
}

TEST(ResultStoreSettingsFile, ServerSettingsThatCannotWorkAreNamed)
{
    ResultStoreSettings good;
    good.Backend = ResultBackend::PostgreSql;
    good.Host = QStringLiteral("db1");
    good.Database = QStringLiteral("lab");
    good.User = QStringLiteral("bench");
    good.Station = QStringLiteral("Bench 1");
    // An empty string means no problem; the second argument picks the language of the message, 1
    // for English and 0 for Chinese.
    EXPECT_EQ(ResultStoreSettingsProblem(good, 1), QString());
    struct Case {
        const char* name;
        std::function<void(ResultStoreSettings&)> change;
        const char* english;
        const char* chinese;
    };
    // Each case breaks one field of the good settings; a host of only spaces counts as missing,
    // and a line break in the station counts as a control character.
    const Case cases[] = {
        {"no host", [](ResultStoreSettings& s) { s.Host = QStringLiteral("  "); }, "host name", "主机名"},
        {"port 0", [](ResultStoreSettings& s) { s.Port = 0; }, "port", "端口"},
        {"no database", [](ResultStoreSettings& s) { s.Database.clear(); }, "database", "数据库"},
        {"no user", [](ResultStoreSettings& s) { s.User.clear(); }, "user name", "用户名"},
        {"no station", [](ResultStoreSettings& s) { s.Station.clear(); }, "station name", "工位名称"},
        {"line break in station", [](ResultStoreSettings& s) { s.Station = QStringLiteral("A\nB"); }, "control characters", "控制字符"},
        {"unknown SslMode", [](ResultStoreSettings& s) { s.SslMode = QStringLiteral("verify"); }, "SslMode must be one of", "SslMode 必须是"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultStoreSettings s = good;
        c.change(s);
        EXPECT_TRUE(ResultStoreSettingsProblem(s, 1).contains(QString::fromUtf8(c.english))) << ResultStoreSettingsProblem(s, 1).toStdString();
        EXPECT_TRUE(ResultStoreSettingsProblem(s, 0).contains(QString::fromUtf8(c.chinese)));
        // Local files need none of it.
        s.Backend = ResultBackend::Files;
        EXPECT_EQ(ResultStoreSettingsProblem(s, 1), QString());
    }
}
