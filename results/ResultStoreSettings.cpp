/*
 * Reads, checks and writes the [ResultStore] section of the parameter file and keeps the
 * process-wide active choice. ReadResultStoreSettings turns missing or out-of-range keys into
 * defaults. ResultStoreSettingsProblem names the first thing wrong for the server back end, and
 * WriteResultStoreSettings puts every key back. The active copy sits in a function-local static
 * guarded by its own mutex, so any thread can read or replace it whole.
 */
#include "results/ResultStoreSettings.h"

#include "app/IniFile.h"

#include <QMutex>
#include <arpa/inet.h>
#include <QMutexLocker>
#include <QSysInfo>

namespace {
const QString kSection = QStringLiteral("ResultStore");

QString Pick(quint8 language, const char* chinese, const char* english)
{
    return language == 0 ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

const QStringList& SslModes()
{
    static const QStringList modes{QStringLiteral("disable"), QStringLiteral("allow"),     QStringLiteral("prefer"),
                                   QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

// Function-local statics are initialised once, on first use, even when several threads call at the
// same time.
QMutex& ActiveMutex()
{
    static QMutex mutex;
    return mutex;
}

ResultStoreSettings& Active()
{
    static ResultStoreSettings settings;
    return settings;
}
} // namespace

QString DefaultStationName()
{
    const QString host = QSysInfo::machineHostName().trimmed();
    return host.isEmpty() ? QStringLiteral("station") : host;
}

ResultStoreSettings ReadResultStoreSettings(const QString& iniPath)
{
    return ReadResultStoreSettings(IniFile(iniPath));
}

ResultStoreSettings ReadResultStoreSettings(const IniFile& file)
{
    ResultStoreSettings s;
    const QString backend = file.ReadWholeString(kSection, QStringLiteral("Backend"), QStringLiteral("files")).trimmed();
    // Only "postgresql", in any case, chooses the server; any other text, including a typo, falls
    // back to files.
    s.Backend = backend.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0 ? ResultBackend::PostgreSql
                                                                                        : ResultBackend::Files;
    s.Host = file.ReadWholeString(kSection, QStringLiteral("Host"), QString()).trimmed();
    const qint32 port = file.ReadInteger(kSection, QStringLiteral("Port"), 5432);
    // A port outside 1 to 65535 becomes 5432: 70000 and 0 both read as 5432.
    s.Port = port >= 1 && port <= 65535 ? port : 5432;
    s.Database = file.ReadWholeString(kSection, QStringLiteral("Database"), QString()).trimmed();
    s.User = file.ReadWholeString(kSection, QStringLiteral("User"), QString()).trimmed();
    s.Station = file.ReadWholeString(kSection, QStringLiteral("Station"), QString()).trimmed();
    if (s.Station.isEmpty())
        s.Station = DefaultStationName();
    // Lowercased so "Require" reads as "require". An unknown word is kept and reported later by
    // ResultStoreSettingsProblem.
    s.SslMode = file.ReadWholeString(kSection, QStringLiteral("SslMode"), QStringLiteral("prefer")).trimmed().toLower();
    if (s.SslMode.isEmpty())
        s.SslMode = QStringLiteral("prefer");
    s.SslRootCert = file.ReadWholeString(kSection, QStringLiteral("SslRootCert"), QString()).trimmed();
    return s;
}

bool WriteResultStoreSettings(const QString& iniPath, const ResultStoreSettings& s)
{
    IniFile file(iniPath);
    file.BeginUpdate();
    const bool written = WriteResultStoreSettings(file, s);
    // EndUpdate runs even when a key failed, and either failure makes the result false.
    return file.EndUpdate() && written;
}

bool WriteResultStoreSettings(IniFile& file, const ResultStoreSettings& s)
{
    bool ok = file.WriteString(kSection, QStringLiteral("Backend"),
                               s.UsesServer() ? QStringLiteral("postgresql") : QStringLiteral("files"));
    // The call stands before && ok, so every key is still attempted after an earlier one failed.
    ok = file.WriteString(kSection, QStringLiteral("Host"), s.Host.trimmed()) && ok;
    ok = file.WriteInteger(kSection, QStringLiteral("Port"), s.Port) && ok;
    ok = file.WriteString(kSection, QStringLiteral("Database"), s.Database.trimmed()) && ok;
    ok = file.WriteString(kSection, QStringLiteral("User"), s.User.trimmed()) && ok;
    ok = file.WriteString(kSection, QStringLiteral("Station"), s.Station.trimmed()) && ok;
    ok = file.WriteString(kSection, QStringLiteral("SslMode"), s.SslMode.trimmed()) && ok;
    ok = file.WriteString(kSection, QStringLiteral("SslRootCert"), s.SslRootCert.trimmed()) && ok;
    return ok;
}

QString ResultStoreSettingsProblem(const ResultStoreSettings& s, quint8 language)
{
    if (!s.UsesServer())
        return {};
    if (s.Host.trimmed().isEmpty())
        return Pick(language, "请输入结果服务器的主机名。", "Enter the host name of the result server.");
    if (s.Port < 1 || s.Port > 65535)
        return Pick(language, "端口必须在 1 到 65535 之间。", "The port must be between 1 and 65535.");
    if (s.Database.trimmed().isEmpty())
        return Pick(language, "请输入数据库名。", "Enter the name of the database.");
    if (s.User.trimmed().isEmpty())
        return Pick(language, "请输入用户名。", "Enter the user name.");
    if (s.Station.trimmed().isEmpty())
        return Pick(language, "请输入工位名称。", "Enter the station name.");
    // Line breaks would make the name unreadable in lists and exports.
    for (const QChar c : s.Station)
        if (c.category() == QChar::Other_Control)
            return Pick(language, "工位名称不能包含控制字符。", "The station name must not contain control characters.");
    // The comparison is exact, so a mode in capitals that did not come through
    // ReadResultStoreSettings is refused.
    if (!SslModes().contains(s.SslMode))
        return Pick(language, "SslMode 必须是 disable、allow、prefer、require、verify-ca 或 verify-full 之一。",
                    "SslMode must be one of disable, allow, prefer, require, verify-ca and verify-full.");
    return {};
}

bool IsLoopbackHost(const QString& host)
{
    const QString name = host.trimmed().toLower();
    // To libpq a host starting with '/' is a Unix-socket directory, so the connection stays on
    // this machine.
    if (name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")) || name.startsWith(QLatin1Char('/')))
        return true;
    // 127.0.0.0/8 and ::1.
    const QByteArray text = name.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    // Characters outside Latin-1 become '?', so such a name parses as neither address and gives
    // false.
    return inet_pton(AF_INET6, text.constData(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

ResultStoreSettings ActiveResultStoreSettings()
{
    // Returns a copy taken under the lock, so a reader never sees a half-written assignment.
    QMutexLocker lock(&ActiveMutex());
    return Active();
}

void SetActiveResultStoreSettings(const ResultStoreSettings& settings)
{
    QMutexLocker lock(&ActiveMutex());
    Active() = settings;
}
