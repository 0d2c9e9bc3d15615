/*
 * Reads, checks and writes the remote server's settings in the "Remote" section of the ini file,
 * and parses the command-line endpoint. Reading and checking go through the same tests,
 * NormalizedListenAddress, PortOf and RemoteAccess::Parse, so a value that reads in is also one
 * that RemoteSettingsProblem accepts. On reading, each unusable value falls back to its default on
 * its own, without spoiling the others.
 */
#include "remote/RemoteSettings.h"

#include "app/IniFile.h"
#include "remote/RemoteAccess.h"

#include <QHostAddress>

namespace {

const QString Section = QStringLiteral("Remote");

// Decimal digits only, surrounding blanks ignored: " 5025 " gives 5025, while "0", "70000",
// "5025x" and an empty text give nothing.
std::optional<quint16> PortOf(const QString& text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return quint16(port);
}

} // namespace

std::optional<QString> NormalizedListenAddress(const QString& text)
{
    const QString trimmed = text.trimmed();
    // QHostAddress takes numeric addresses only, so this one name is turned into the IPv4 loopback
    // here, in any letter case.
    if (trimmed.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("127.0.0.1");
    QHostAddress address;
    if (trimmed.isEmpty() || !address.setAddress(trimmed))
        return std::nullopt;
    // QHostAddress's own text of the address, not the input, so two spellings of one address come
    // back alike.
    return address.toString();
}

RemoteSettings ReadRemoteSettings(const IniFile& file)
{
    RemoteSettings settings;
    settings.Enabled = file.ReadBool(Section, QStringLiteral("Enabled"), false);
    // The stored address keeps the text as written (trimmed), not its normalized form: "localhost"
    // stays "localhost".
    const QString address = file.ReadWholeString(Section, QStringLiteral("Address"), settings.Address);
    if (NormalizedListenAddress(address))
        settings.Address = address.trimmed();
    // A missing key reads as an empty text, which PortOf refuses, so the default port stays.
    if (const auto port = PortOf(file.ReadWholeString(Section, QStringLiteral("Port"), QString())))
        settings.Port = *port;
    const QString allow = file.ReadWholeString(Section, QStringLiteral("Allow"), QString()).trimmed();
    if (RemoteAccess::Parse(allow))
        settings.Allow = allow;
    // Out of range, for example 2 s, keeps the default of 300 s.
    const int timeout = file.ReadInteger(Section, QStringLiteral("IdleTimeout"), settings.IdleTimeoutS);
    if (timeout >= RemoteSettings::MinIdleTimeoutS && timeout <= RemoteSettings::MaxIdleTimeoutS)
        settings.IdleTimeoutS = timeout;
    return settings;
}

bool WriteRemoteSettings(IniFile& file, const RemoteSettings& settings)
{
    // Every key is written even after one fails; `ok` only collects the result.
    bool ok = file.WriteBool(Section, QStringLiteral("Enabled"), settings.Enabled);
    ok = file.WriteString(Section, QStringLiteral("Address"), settings.Address.trimmed()) && ok;
    ok = file.WriteInteger(Section, QStringLiteral("Port"), settings.Port) && ok;
    ok = file.WriteInteger(Section, QStringLiteral("IdleTimeout"), settings.IdleTimeoutS) && ok;
    ok = file.WriteString(Section, QStringLiteral("Allow"), settings.Allow.trimmed()) && ok;
    return ok;
}

QString RemoteSettingsProblem(const RemoteSettings& settings, quint8 language)
{
    // Language 0 is Chinese; any other value gives English.
    const bool english = language != 0;
    if (!NormalizedListenAddress(settings.Address))
        return english ? QStringLiteral("The remote address \"%1\" is not an IP address.").arg(settings.Address)
                       : QStringLiteral("远程地址“%1”不是有效的 IP 地址。").arg(settings.Address);
    // `bad` receives the entry that Parse refused, for the message.
    if (QString bad; !RemoteAccess::Parse(settings.Allow, &bad))
        return english ? QStringLiteral("\"%1\" in the allowed clients is neither an address nor a subnet.").arg(bad)
                       : QStringLiteral("允许的客户端中的“%1”既不是地址也不是子网。").arg(bad);
    // Port is an int here, so a value set in code can lie outside what reading allows.
    if (settings.Port < 1 || settings.Port > 65535)
        return english ? QStringLiteral("The remote port must be between 1 and 65535.")
                       : QStringLiteral("远程端口必须在 1 到 65535 之间。");
    if (settings.IdleTimeoutS < RemoteSettings::MinIdleTimeoutS || settings.IdleTimeoutS > RemoteSettings::MaxIdleTimeoutS)
        return english ? QStringLiteral("The idle time-out must be between %1 and %2 seconds.")
                             .arg(RemoteSettings::MinIdleTimeoutS).arg(RemoteSettings::MaxIdleTimeoutS)
                       : QStringLiteral("空闲超时必须在 %1 到 %2 秒之间。")
                             .arg(RemoteSettings::MinIdleTimeoutS).arg(RemoteSettings::MaxIdleTimeoutS);
    return {};
}

std::optional<RemoteEndpoint> ParseRemoteOption(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Port 0 is overwritten below or the whole text is refused.
    RemoteEndpoint endpoint{QStringLiteral("127.0.0.1"), 0};
    QString portText = trimmed;
    if (trimmed.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmed.indexOf(QStringLiteral("]:"));
        if (close < 0)
            return std::nullopt;
        const auto address = NormalizedListenAddress(trimmed.mid(1, close - 1));
        if (!address || !address->contains(QLatin1Char(':')))
            return std::nullopt;
        endpoint.Address = *address;
        portText = trimmed.mid(close + 2);
    } else if (const qsizetype colon = trimmed.lastIndexOf(QLatin1Char(':')); colon >= 0) {
        // Unbracketed "HOST:PORT" splits at the last colon; an address that still holds a colon is
        // bare IPv6 and is refused, so "::1:5025" gives nothing.
        const auto address = NormalizedListenAddress(trimmed.left(colon));
        if (!address || address->contains(QLatin1Char(':')))
            return std::nullopt;
        endpoint.Address = *address;
        portText = trimmed.mid(colon + 1);
    }
    // With no colon the whole text is the port: "5025" listens on 127.0.0.1.
    const auto port = PortOf(portText);
    if (!port)
        return std::nullopt;
    endpoint.Port = *port;
    return endpoint;
}
