#pragma once
// Where a discharge run logs its rows: one result database per name, kept open from the
// start of a run until its stop. The run only sees this interface; the program plugs in
// the result store (ResultStoreRowLog), tests may plug in a log of their own.

#include "results/ResultStore.h"

#include <QString>

class BatteryRowLog {
public:
    virtual ~BatteryRowLog() = default;
    // Opens (creating when missing) the database of this name; false with the cause.
    virtual bool Open(const QString& name, QString* error) = 0;
    virtual bool IsOpen() const = 0;
    // Stores one row at once (it is on disk when this returns true); false with the cause.
    virtual bool Append(const BatteryResultRow& row, QString* error) = 0;
    virtual void Close() = 0;
};

// The result store's Battery/<name>.db files in the program folder.
class ResultStoreRowLog : public BatteryRowLog {
public:
    explicit ResultStoreRowLog(const QString& programFolder) : folder_(programFolder) {}
    // The battery tested, stored with the run on the result server; empty: none.
    void SetSerial(const QString& serial) { serial_ = serial; }
    bool Open(const QString& name, QString* error) override;
    bool IsOpen() const override { return log_.IsOpen(); }
    bool Append(const BatteryResultRow& row, QString* error) override;
    void Close() override { log_.Close(); }
    QString Path() const { return log_.Path(); }

private:
    QString folder_;
    QString serial_;
    BatteryResultLog log_;
};
