#pragma once
// Counters of the line to the load since the run started (or since the last reset):
// how every request ended, the bytes each way and the round trip of the answered ones.
// Counting is a handful of integer additions per frame; the round trip's 99th percentile
// comes from a fixed histogram, so the memory does not grow with the run.

#include <QString>
#include <QtGlobal>
#include <array>
#include <map>

// How one request ended. Every request ends exactly one way, so the counts of the
// outcomes add up to the requests sent (less the one still in flight).
enum class RequestEnd : quint8 {
    Reply,       // a reply of the load was accepted
    TimeOut,     // nothing came back
    CrcError,    // bytes came back but never formed a frame with a valid CRC
    Foreign,     // only frames from another address or of the wrong length came back
    Exception,   // the load refused the request with a Modbus exception reply
    Dropped,     // the port closed or vanished while the request was in flight
};

class RoundTripHistogram {
public:
    // 0.1 ms bins up to 2 s; a slower round trip falls into the last bin (its true value
    // still reaches the maximum).
    static constexpr int kBins = 20000;
    static constexpr double kBinMs = 0.1;

    void add(double ms);
    void clear();
    qint64 count() const { return count_; }
    // The smallest bin edge at or below which `fraction` of the round trips lie; 0 when
    // nothing was recorded.
    double percentile(double fraction) const;

private:
    std::array<quint32, kBins> bins_{};
    qint64 count_ = 0;
};

class LinkStatistics {
public:
    qint64 requests = 0;
    qint64 replies = 0;
    qint64 timeouts = 0;
    qint64 crcErrors = 0;
    qint64 foreign = 0;
    qint64 exceptions = 0;
    qint64 dropped = 0;
    qint64 retries = 0;
    qint64 lateReplies = 0;   // replies (or their bytes) that came after their request had ended
    qint64 reconnects = 0;
    qint64 bytesTx = 0;
    qint64 bytesRx = 0;
    std::map<int, qint64> exceptionsByCode;

    double rttLastMs = 0;
    double rttMaxMs = 0;
    double rttSumMs = 0;
    RoundTripHistogram rttHistogram;

    void countOutcome(RequestEnd outcome, int exceptionCode = 0);
    void addRoundTrip(double ms);
    double rttMeanMs() const;
    double rttP99Ms() const;
    void reset();

    // One line of name=value pairs for scripts, names and order fixed:
    // requests, replies, timeouts, crc_errors, foreign, exceptions, retries, reconnects,
    // bytes_tx, bytes_rx, rtt_mean_ms, rtt_p99_ms, rtt_max_ms (times with 3 decimals, ".").
    QString statisticsLine() const;
    // "2: 3, 6: 1": exception replies by code, ascending; empty when there were none.
    QString exceptionsByCodeText() const;
};
