#pragma once
// Shared by the result server tests: one private PostgreSQL cluster per test program
// (started before the first test, stopped after the last), a fresh database per test,
// a program folder of its own, and the server back end made the active choice for the
// test's duration.

#include "results/ResultStore.h"
#include "results/ResultStoreSettings.h"
#include "tests/results/ResultTestSupport.h"
#include "tests/support/PrivatePgCluster.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace servertest {

inline PrivatePgCluster*& Cluster()
{
    static PrivatePgCluster* cluster = nullptr;
    return cluster;
}

class ClusterEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        Cluster() = new PrivatePgCluster;
        QString error;
        if (!Cluster()->Create(&error))
            FAIL() << "private PostgreSQL cluster: " << error.toStdString();
        PrivatePgCluster::UsePassword();
    }
    void TearDown() override
    {
        delete Cluster();
        Cluster() = nullptr;
    }
};

// Makes the server back end the active choice while it lives; files again afterwards.
struct ActiveServerStore {
    explicit ActiveServerStore(const ResultStoreSettings& settings) { SetActiveResultStoreSettings(settings); }
    ~ActiveServerStore() { SetActiveResultStoreSettings(ResultStoreSettings{}); }
};

class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(Cluster(), nullptr);
        PrivatePgCluster::UsePassword();
        if (!Cluster()->Running()) {
            ASSERT_TRUE(Cluster()->Start());
        }
        static int counter = 0;
        database_ = QStringLiteral("test_%1").arg(++counter);
        QString error;
        ASSERT_TRUE(Cluster()->CreateDatabase(database_, &error)) << error.toStdString();
    }
    void TearDown() override { PrivatePgCluster::UsePassword(); }

    ResultStoreSettings Settings(const QString& station = QStringLiteral("Bench 1")) const
    {
        ResultStoreSettings s;
        s.Backend = ResultBackend::PostgreSql;
        s.Host = QStringLiteral("127.0.0.1");
        s.Port = Cluster()->Port();
        s.Database = database_;
        s.User = QString::fromLatin1(PrivatePgCluster::User);
        s.Station = station;
        return s;
    }

    QVector<QStringList> ServerRows(const QString& statement) const
    {
        QString error;
        const QVector<QStringList> rows = Cluster()->Rows(database_, statement, &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return rows;
    }
    // The count, or -1 while the statement fails (tables not made yet, server away).
    int ServerCountIfThere(const QString& statement) const
    {
        const QVector<QStringList> rows = Cluster()->Rows(database_, statement);
        return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
    }
    int ServerCount(const QString& statement) const
    {
        const QVector<QStringList> rows = ServerRows(statement);
        return rows.isEmpty() ? -1 : rows.first().value(0).toInt();
    }
    bool ServerExec(const QStringList& statements) const
    {
        QString error;
        const bool ok = Cluster()->Exec(database_, statements, &error);
        EXPECT_TRUE(ok) << error.toStdString();
        return ok;
    }

    // Local rows still marked for upload in a result file.
    static int LocalWaiting(const QString& path)
    {
        const QStringList count = resulttest::QueryColumn(path, QStringLiteral("SELECT COUNT(*) FROM UploadWaiting"));
        return count.isEmpty() ? -1 : count.first().toInt();
    }

    QString database_;
    resulttest::ProgramFolder folder_;
};

// A Go/NoGo step with readable values.
inline AutoTestResultRow Step(const char* mode, double set, double real, const char* pass = "Pass")
{
    return AutoTestResultRow{QString::fromUtf8(mode), set, QStringLiteral("V"), real, set + 1, set - 1, 0.5,
                             QString::fromUtf8(pass)};
}

} // namespace servertest
