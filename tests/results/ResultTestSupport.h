#pragma once
// Shared helpers of the result tests: a temporary program folder, and reading a result
// file's rows through a connection of its own (what another program would see).

#include "results/ResultDatabase.h"
#include "results/ResultSchema.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <unistd.h>

namespace resulttest {

using Rows = QVector<QStringList>;

// Runs work on a connection of its own to the file, as another program would; false
// when the file cannot be opened.
inline bool WithConnection(const QString& path, const std::function<void(QSqlDatabase&)>& work)
{
    static int counter = 0;
    const QString name = QStringLiteral("resulttest_%1").arg(++counter);
    bool opened = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        opened = db.open();
        if (opened)
            work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

// Every column of every row, in AUTOINC order, as texts.
inline Rows ReadAllRows(const QString& path, const QString& table)
{
    Rows rows;
    WithConnection(path, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY AUTOINC").arg(table)))
            return;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.record().count(); ++i)
                row << q.value(i).toString();
            rows << row;
        }
    });
    return rows;
}

// The first column of every row a statement gives, as texts (or the given column).
inline QStringList QueryColumn(const QString& path, const QString& statement, int column = 0)
{
    QStringList values;
    WithConnection(path, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (q.exec(statement))
            while (q.next())
                values << q.value(column).toString();
    });
    return values;
}

// Runs one statement on a file through a connection of its own.
inline bool ExecOn(const QString& path, const QString& statement)
{
    bool ok = false;
    WithConnection(path, [&](QSqlDatabase& db) { ok = QSqlQuery(db).exec(statement); });
    return ok;
}

// Runs work while another connection holds the file under an exclusive lock.
inline void WhileLocked(const QString& path, const std::function<void()>& work)
{
    const bool opened = WithConnection(path, [&](QSqlDatabase& db) {
        QSqlQuery lock(db);
        ASSERT_TRUE(lock.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        work();
        ASSERT_TRUE(lock.exec(QStringLiteral("ROLLBACK")));
    });
    ASSERT_TRUE(opened);
}

inline bool RunningAsSuperUser() { return ::geteuid() == 0; }

// A program folder of its own for each test.
struct ProgramFolder {
    QTemporaryDir dir;
    QString Path() const { return dir.path(); }
    QString TestFile(const QString& name) const { return dir.filePath(QStringLiteral("Test/") + name); }
    QString BatteryFile(const QString& name) const { return dir.filePath(QStringLiteral("Battery/") + name); }
};

} // namespace resulttest

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
