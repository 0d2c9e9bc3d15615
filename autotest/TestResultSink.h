#pragma once
// Where a Go/NoGo run puts its results: one row per step in the result database named
// by the operator. The engine builds the rows (texts exactly as they are stored); the
// sink opens the database, appends them together and closes it again.

#include <QString>
#include <QVector>

class QDateTime;

struct TestResultRow {
    QString DateTimeStr;   // "2024-03-05 14:07:09", the same for every row of one save
    QString TestMode;
    QString SetValue;      // "%.3f"
    QString TestOption;
    QString RealValue;     // "%.4f"
    QString MaxValue;      // "%.3f"
    QString MinValue;      // "%.3f"
    QString Delay;         // "%.3f"
    QString Pass;
};

class TestResultSink {
public:
    enum class Outcome {
        Stored,        // every row is in the database
        OpenFailed,    // the database could not be opened or created: nothing stored
        InsertFailed,  // opened, but the rows could not be written
    };
    virtual ~TestResultSink() = default;
    // Appends the rows to the database `databaseName` (a name without folder or
    // extension) as one unit.
    virtual Outcome StoreTestRows(const QString& databaseName, const QVector<TestResultRow>& rows) = 0;
};

// Date-time text of a stored result: "%4d-%.02d-%.02d %.02d:%.02d:%.02d", local time.
QString ResultDateTimeText(const QDateTime& when);
