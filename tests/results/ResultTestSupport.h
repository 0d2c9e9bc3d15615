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
#include <ostream>
#include <unistd.h>

namespace resulttest {

using Rows = QVector<QStringList>;

// Every column of every row, in AUTOINC order, as texts.
inline Rows ReadAllRows(const QString& path, const QString& table)
{
    Rows rows;
    const QString name = QStringLiteral("resulttest_reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY AUTOINC").arg(table))) {
                while (q.next()) {
                    QStringList row;
                    for (int i = 0; i < q.record().count(); ++i)
                        row << q.value(i).toString();
                    rows << row;
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Runs one statement on a file through a connection of its own.
inline bool ExecOn(const QString& path, const QString& statement)
{
    bool ok = false;
    const QString name = QStringLiteral("resulttest_exec");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(statement);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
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
