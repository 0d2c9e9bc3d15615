#pragma once
// Where results go: the local files only (the default), or the local files plus a shared
// PostgreSQL server that a background uploader copies every row to. Kept in syscfg.ini,
// section [ResultStore]: Backend ("files" or "postgresql"), Host, Port, Database, User,
// Station, SslMode (libpq's words: disable, allow, prefer, require, verify-ca,
// verify-full; prefer when missing) and SslRootCert (the file of the root certificate
// that verify-ca and verify-full check the server against). The password is never
// stored by the program: libpq takes it from PGPASSWORD, the file named by PGPASSFILE or
// ~/.pgpass, as every PostgreSQL client does.

#include <QString>

class IniFile;

enum class ResultBackend { Files, PostgreSql };

struct ResultStoreSettings {
    ResultBackend Backend = ResultBackend::Files;
    QString Host;
    int Port = 5432;
    QString Database;
    QString User;
    // The name under which this bench's rows are stored on the server.
    QString Station;
    QString SslMode = QStringLiteral("prefer");
    QString SslRootCert;

    bool UsesServer() const { return Backend == ResultBackend::PostgreSql; }
    bool operator==(const ResultStoreSettings&) const = default;
};

// The station name used when none is set: this machine's host name ("station" when the
// system gives none).
QString DefaultStationName();

// Reads the section; missing or unusable keys give the defaults (files, port 5432, the
// host name as station). Texts are read whole, so long host names are never cut.
ResultStoreSettings ReadResultStoreSettings(const QString& iniPath);
ResultStoreSettings ReadResultStoreSettings(const IniFile& file);
// Writes the keys (never a password); false when the file refused.
bool WriteResultStoreSettings(const QString& iniPath, const ResultStoreSettings& settings);
bool WriteResultStoreSettings(IniFile& file, const ResultStoreSettings& settings);

// What is wrong with the settings in words of the language (0 Chinese, 1 English), or
// an empty text when they can be used. Only checked for the server back end.
QString ResultStoreSettingsProblem(const ResultStoreSettings& settings, quint8 language);

// Whether the host is this machine (a loopback name or address): a connection that
// never leaves it needs no encryption.
bool IsLoopbackHost(const QString& host);

// The process-wide choice, set at start-up and when the settings dialog stores a new one.
// Writers and the query windows read it.
ResultStoreSettings ActiveResultStoreSettings();
void SetActiveResultStoreSettings(const ResultStoreSettings& settings);
