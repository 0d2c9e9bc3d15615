/*
 * Adapts BatteryResultLog to the BatteryRowLog interface: only a Saved result counts as success,
 * and on failure the log's last error is copied when a pointer is given.
 */
#include "battery/BatteryRowLog.h"

bool ResultStoreRowLog::Open(const QString& name, QString* error)
{
    if (log_.Open(folder_, name, serial_) == SaveResult::Saved)
        return true;
    if (error)
        *error = log_.LastError();
    return false;
}

bool ResultStoreRowLog::Append(const BatteryResultRow& row, QString* error)
{
    if (log_.Append(row))
        return true;
    if (error)
        *error = log_.LastError();
    return false;
}
