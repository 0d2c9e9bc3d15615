/*
 * Hands a run's rows to the result store with the program folder and serial.
 */
#include "autotest/TestResultSink.h"

SaveResult ResultStoreSink::StoreTestRows(const QString& databaseName, const QVector<AutoTestResultRow>& rows,
                                          const QDateTime& savedAt)
{
    return SaveAutoTestRun(programFolder_, databaseName, rows, savedAt, serial_);
}
