/*
 * Backs the battery clock with the system tick count and local wall time.
 */
#include "battery/BatteryClock.h"

#include "app/DataStru.h"

quint32 SystemBatteryClock::TickMs() const
{
    return TickCountMs();
}

QDateTime SystemBatteryClock::Now() const
{
    return QDateTime::currentDateTime();
}
