#pragma once
// The result server of a benchmark: a private PostgreSQL cluster with a database "bench",
// and the result store settings that reach it.

#include "results/ResultStoreSettings.h"
#include "tests/support/PrivatePgCluster.h"

#include <cstdio>

// Makes and starts the cluster with its database; false (and said on stderr) when it
// cannot.
inline bool StartBenchServer(PrivatePgCluster& cluster)
{
    QString error;
    if (!cluster.Create(&error)) {
        std::fprintf(stderr, "private PostgreSQL cluster: %s\n", qPrintable(error));
        return false;
    }
    PrivatePgCluster::UsePassword();
    return cluster.CreateDatabase(QStringLiteral("bench"));
}

// The server back end on the loopback port (the cluster's, or a relay's in front of it).
inline ResultStoreSettings BenchServerSettings(int port, const QString& station)
{
    ResultStoreSettings settings;
    settings.Backend = ResultBackend::PostgreSql;
    settings.Host = QStringLiteral("127.0.0.1");
    settings.Port = port;
    settings.Database = QStringLiteral("bench");
    settings.User = QString::fromLatin1(PrivatePgCluster::User);
    settings.Station = station;
    return settings;
}
