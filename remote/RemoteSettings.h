#pragma once
// The remote server's settings, stored in the [Remote] section of syscfg.ini: whether it
// runs (off until the operator turns it on), the address and port it listens on, who may
// connect (Allow) and the idle time-out after which a silent client is ended. The command line can start the
// server for one run without storing anything (`--remote [HOST:]PORT`).

#include <QString>
#include <QtGlobal>
#include <optional>

class IniFile;

struct RemoteSettings {
    static constexpr quint16 DefaultPort = 5025;
    static constexpr int DefaultIdleTimeoutS = 300;
    static constexpr int MinIdleTimeoutS = 5, MaxIdleTimeoutS = 86400;

    bool Enabled = false;
    QString Address = QStringLiteral("127.0.0.1");
    int Port = DefaultPort;
    int IdleTimeoutS = DefaultIdleTimeoutS;
    // Who may connect: addresses and subnets; empty for this machine only (RemoteAccess).
    QString Allow;

    bool operator==(const RemoteSettings&) const = default;
};

// Reads the section; a missing or unusable value reads as its default.
RemoteSettings ReadRemoteSettings(const IniFile& file);
// Writes the section; false when the file refused it.
bool WriteRemoteSettings(IniFile& file, const RemoteSettings& settings);

// Why the values cannot be used, in English (language 1) or Chinese (0); empty when they
// can. The address must be an IP address or "localhost".
QString RemoteSettingsProblem(const RemoteSettings& settings, quint8 language);

// The address text as the server listens on it ("localhost" is the loopback address);
// nothing for a text that is no address.
std::optional<QString> NormalizedListenAddress(const QString& text);

// The value of the command-line option: "PORT", "HOST:PORT" or "[IPv6]:PORT". The
// address defaults to the loopback address. Nothing when the text is not of that form.
struct RemoteEndpoint {
    QString Address;
    quint16 Port = 0;
};
std::optional<RemoteEndpoint> ParseRemoteOption(const QString& text);
