#pragma once
// Where a Go/NoGo run puts its results: one row per step in the result database named by
// the operator, all rows of one save with one date-time, as one unit. The engine talks to
// this seam; the program's sink is the result store of results/.

#include "results/ResultStore.h"

#include <QDateTime>
#include <QString>
#include <QVector>

class TestResultSink {
public:
    virtual ~TestResultSink() = default;
    virtual SaveResult StoreTestRows(const QString& databaseName, const QVector<AutoTestResultRow>& rows,
                                     const QDateTime& savedAt) = 0;
};

// Test/<name>.db in the program folder, through the result store.
class ResultStoreSink : public TestResultSink {
public:
    explicit ResultStoreSink(QString programFolder) : programFolder_(std::move(programFolder)) {}
    // The unit tested, stored with each run on the result server; empty: none.
    void SetSerial(const QString& serial) { serial_ = serial; }
    SaveResult StoreTestRows(const QString& databaseName, const QVector<AutoTestResultRow>& rows,
                             const QDateTime& savedAt) override;

private:
    QString programFolder_;
    QString serial_;
};
