#pragma once
// The clock of a discharge run: a millisecond tick for intervals and the wall-clock time
// for the stamps of logged rows. The program runs on the system clock; tests and the
// benchmark move a manual clock by hand, so a day-long run takes no day.

#include <QDateTime>
#include <QtGlobal>

class BatteryClock {
public:
    virtual ~BatteryClock() = default;
    virtual quint32 TickMs() const = 0;     // wraps like a 32-bit tick count
    virtual QDateTime Now() const = 0;      // local wall-clock time
};

class SystemBatteryClock : public BatteryClock {
public:
    quint32 TickMs() const override;
    QDateTime Now() const override;
};

// Tick and wall clock move together, and only by Advance.
class ManualBatteryClock : public BatteryClock {
public:
    explicit ManualBatteryClock(const QDateTime& start = QDateTime(QDate(2026, 3, 5), QTime(14, 10, 0)),
                                quint32 startTick = 1000)
        : tick_(startTick), start_(start), startTick_(startTick) {}
    quint32 TickMs() const override { return tick_; }
    QDateTime Now() const override { return start_.addMSecs(qint64(tick_ - startTick_)); }
    void Advance(qint64 ms) { tick_ += quint32(ms); }

private:
    quint32 tick_;
    QDateTime start_;
    quint32 startTick_;
};
