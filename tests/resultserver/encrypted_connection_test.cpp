// SslMode and SslRootCert reach the connection: against a cluster of its own that speaks
// TLS with a certificate made here (for the address 127.0.0.1 only), verify-full connects
// with the right root certificate and is encrypted, and refuses a wrong root certificate
// and a host name the certificate does not name.
#include "results/ResultServer.h"
#include "tests/support/PrivatePgCluster.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Runs openssl in the given folder with its error output merged into stdout. It counts as done
// only on a normal exit with code 0 within 60 seconds; otherwise the test fails with openssl's
// output.
bool OpenSsl(const QStringList& arguments, const QString& folder)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    const bool done = openssl.waitForFinished(60000) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0;
    if (!done)
        ADD_FAILURE() << "openssl " << arguments.join(QLatin1Char(' ')).toStdString() << ": " << openssl.readAll().toStdString();
    return done;
}

// A root certificate (name.crt, name.key) valid for a day.
bool MakeRoot(const QString& name, const QString& folder)
{
    // Makes a self-signed certificate (-x509) with a new 2048-bit RSA key, written unencrypted
    // (-nodes), whose subject CN is the root's name.
    return OpenSsl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                    QStringLiteral("-nodes"), QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                    name + QStringLiteral(".crt"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=") + name},
                   folder);
}

} // namespace

TEST(EncryptedConnection, VerifyFullConnectsWithTheRightRootAndRefusesAWrongNameOrRoot)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.path();
    ASSERT_TRUE(MakeRoot(QStringLiteral("labroot"), path));
    ASSERT_TRUE(MakeRoot(QStringLiteral("otherroot"), path));
    {
        QFile extension(folder.filePath(QStringLiteral("san.ext")));
        ASSERT_TRUE(extension.open(QIODevice::WriteOnly));
        extension.write("subjectAltName=IP:127.0.0.1\n");
    }
    // Makes the server key and a signing request with CN 127.0.0.1.
    ASSERT_TRUE(OpenSsl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"), QStringLiteral("-nodes"),
                         QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"), QStringLiteral("server.csr"),
                         QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                        path));
    // labroot signs the request and adds the subjectAltName from san.ext. -CAcreateserial makes
    // the serial file the first signing needs.
    ASSERT_TRUE(OpenSsl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"), QStringLiteral("server.csr"),
                         QStringLiteral("-CA"), QStringLiteral("labroot.crt"), QStringLiteral("-CAkey"), QStringLiteral("labroot.key"),
                         QStringLiteral("-CAcreateserial"), QStringLiteral("-out"), QStringLiteral("server.crt"), QStringLiteral("-days"),
                         QStringLiteral("1"), QStringLiteral("-extfile"), QStringLiteral("san.ext")},
                        path));
    // PostgreSQL refuses a server key readable by others, so the key gets 0600 while the folder
    // and certificate stay readable.
    ASSERT_TRUE(PrivatePgCluster::GiveToServer(path, 0755));
    ASSERT_TRUE(PrivatePgCluster::GiveToServer(folder.filePath(QStringLiteral("server.crt")), 0644));
    ASSERT_TRUE(PrivatePgCluster::GiveToServer(folder.filePath(QStringLiteral("server.key")), 0600));

    PrivatePgCluster cluster;
    // Turns TLS on at server start with the certificate and key made above.
    cluster.SetServerOptions(QStringLiteral("-c ssl=on -c ssl_cert_file=%1 -c ssl_key_file=%2")
                                 .arg(folder.filePath(QStringLiteral("server.crt")), folder.filePath(QStringLiteral("server.key"))));
    QString error;
    ASSERT_TRUE(cluster.Create(&error)) << error.toStdString();
    PrivatePgCluster::UsePassword();
    ASSERT_TRUE(cluster.CreateDatabase(QStringLiteral("lab"), &error)) << error.toStdString();

    ResultStoreSettings settings;
    settings.Backend = ResultBackend::PostgreSql;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = cluster.Port();
    settings.Database = QStringLiteral("lab");
    settings.User = QString::fromLatin1(PrivatePgCluster::User);
    settings.Station = QStringLiteral("Bench 1");
    // verify-full checks both that labroot signed the server certificate and that the certificate
    // names the host connected to.
    settings.SslMode = QStringLiteral("verify-full");
    settings.SslRootCert = folder.filePath(QStringLiteral("labroot.crt"));
    {
        ResultServer server(settings);
        ASSERT_TRUE(server.Open()) << server.LastError().toStdString();
        EXPECT_TRUE(server.Encrypted());
    }
    const struct {
        const char* name;
        const char* host;
        const char* root;
    } refused[] = {
        {"a host name the certificate does not name", "localhost", "labroot.crt"},
        {"a root that did not sign the certificate", "127.0.0.1", "otherroot.crt"},
    };
    // Each refused case changes one thing from the working settings: the host name or the root
    // certificate.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        ResultStoreSettings wrong = settings;
        wrong.Host = QString::fromLatin1(c.host);
        wrong.SslRootCert = folder.filePath(QString::fromLatin1(c.root));
        ResultServer server(wrong);
        EXPECT_FALSE(server.Open());
        EXPECT_FALSE(server.LastError().isEmpty());
    }
    // Without TLS asked for, the same server is reached unencrypted.
    settings.SslMode = QStringLiteral("disable");
    ResultServer plain(settings);
    ASSERT_TRUE(plain.Open()) << plain.LastError().toStdString();
    EXPECT_FALSE(plain.Encrypted());
}
