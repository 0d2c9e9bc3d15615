#pragma once
// What the simulated load received, as short texts a test can compare: the one set of
// wire decoders for the test programs.
//
//   "CMD 42"            command register 0x0A00 alone
//   "CCBLOCK 1.5"       command 1 and the CC set value in one frame
//   "FLOAT 0A03 12.5"   one float into a register pair
//   "BATT 0 0"          battery voltage and capacity counter
//   "COIL 0500 ON"      a single coil
//   "REGS 0A21 x13"     any other register block
// Reads give an empty text and are left out of the lists.

#include "sim/SimTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace simwire {

inline QString RegisterText(quint16 address)
{
    return QString::number(address, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

inline QString WriteText(const SimRequest& r)
{
    const QString reg = RegisterText(r.start);
    if (r.function == 0x05)
        return QStringLiteral("COIL %1 %2").arg(reg, r.values.value(0) == 0xFF00 ? QStringLiteral("ON") : QStringLiteral("OFF"));
    if (r.function != 0x10)
        return QString();
    if (r.start == 0x0A00 && r.count == 1)
        return QStringLiteral("CMD %1").arg(r.commandCode);
    if (r.start == 0x0A00 && r.count == 3)
        return QStringLiteral("CCBLOCK %1").arg(double(r.floatAt(1)));
    if (r.start == 0x0A2E && r.count == 4)
        return QStringLiteral("BATT %1 %2").arg(double(r.floatAt(0))).arg(double(r.floatAt(2)));
    if (r.count == 2)
        return QStringLiteral("FLOAT %1 %2").arg(reg).arg(double(r.floatAt(0)));
    return QStringLiteral("REGS %1 x%2").arg(reg).arg(r.count);
}

// The writes among the requests, oldest first (the polling reads are left out).
inline QStringList Writes(const QList<SimRequest>& requests)
{
    QStringList writes;
    for (const SimRequest& r : requests)
        if (const QString text = WriteText(r); !text.isEmpty())
            writes << text;
    return writes;
}

// A write with the simulator's time of its arrival (ms since the simulator started).
struct TimedWrite {
    QString text;
    double timeMs;
};

inline std::vector<TimedWrite> TimedWrites(const QList<SimRequest>& requests)
{
    std::vector<TimedWrite> writes;
    for (const SimRequest& r : requests)
        if (const QString text = WriteText(r); !text.isEmpty())
            writes.push_back({text, r.timeMs});
    return writes;
}

// The set values that reached the load, in arrival order: the value of every
// "CCBLOCK" and every "FLOAT" into a set-value register (0x0A01 … 0x0A08).
inline QList<double> SetValues(const QList<SimRequest>& requests)
{
    QList<double> values;
    for (const SimRequest& r : requests) {
        if (r.function != 0x10)
            continue;
        if (r.start == 0x0A00 && r.count == 3)
            values << double(r.floatAt(1));
        else if (r.count == 2 && r.start >= 0x0A01 && r.start <= 0x0A07)
            values << double(r.floatAt(0));
    }
    return values;
}

// Polling reads among the requests (function 0x01 or 0x03).
inline int Reads(const QList<SimRequest>& requests)
{
    int reads = 0;
    for (const SimRequest& r : requests)
        if (r.function == 0x01 || r.function == 0x03)
            ++reads;
    return reads;
}

} // namespace simwire
