#pragma once
// Watches the line to the load: the link tells what happens (a request sent, a frame or
// bytes received, how the request ended, a retry, a reconnection) and the monitor counts
// it (LinkStatistics) and keeps the newest frames (FrameLog). It tells the frames apart
// itself: the load's reply, its exception reply, a frame of another address or of the
// wrong length, bytes that never formed a valid frame; a request that timed out is
// counted by what came back for it. Everything runs on the link's thread; each frame
// costs a few additions and one shared-byte copy, so the link is watched always.

#include "link/FrameLog.h"
#include "link/LinkStatistics.h"
#include "link/RequestResult.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

class LoadLink;

class LinkMonitor {
public:
    explicit LinkMonitor(int frameCapacity = FrameLog::kDefaultCapacity);

    // The monitor of `link`: made on first use, owned by the link, and fed by its frames
    // and request results from then on (the window program asks for it at its start).
    static LinkMonitor& Of(LoadLink& link);

    // Milliseconds since the monitor started, the time base of every record.
    double nowMs() const;
    // The wall-clock time (ms since the epoch) of a record's time.
    qint64 wallClockMsAt(double timeMs) const { return startWallMs_ + qint64(timeMs); }

    // A request goes on the line.
    void requestSent(const QByteArray& frame);
    void requestSent(const QByteArray& frame, double timeMs);
    // Bytes that were waiting on the line when a request went out: the rest of a reply
    // that came after its time-out. Logged and counted as a late reply, not as noise.
    void lateInput(const QByteArray& bytes);
    void lateInput(const QByteArray& bytes, double timeMs);
    // A frame the link received, or bytes that never became one.
    void frameReceived(const QByteArray& bytes);
    void frameReceived(const QByteArray& bytes, double timeMs);
    // How the request in flight ended, as the link decided (Pending ends nothing).
    void requestEnded(RequestResult result, quint8 exceptionCode = 0);
    void requestEnded(RequestResult result, quint8 exceptionCode, double timeMs);
    // The next request repeats one that failed: it is counted as a retry and marked so
    // in the log.
    void retried();
    // The link found the load again after its port had vanished.
    void reconnected();

    // A connection starts on the line described by `lineIdentity` (port, speed, parity,
    // address): on a line other than the last one the counters start again from zero,
    // unless the operator asked to keep them.
    void connectionStarting(const QString& lineIdentity);
    void setKeepCounters(bool keep) { keepCounters_ = keep; }
    bool keepCounters() const { return keepCounters_; }

    const LinkStatistics& statistics() const { return stats_; }
    void resetStatistics();
    const FrameLog& frames() const { return frames_; }
    void clearFrames() { frames_.clear(); }
    bool requestInFlight() const { return inFlight_; }

private:
    void log(FrameDirection direction, const QByteArray& bytes, double timeMs, FrameFault fault, float rttMs = -1,
             bool retry = false);

    QElapsedTimer clock_;
    qint64 startWallMs_ = 0;   // wall clock when clock_ started
    LinkStatistics stats_;
    FrameLog frames_;
    bool keepCounters_ = false;
    QString lineIdentity_;

    // The request in flight and what came back for it so far.
    bool inFlight_ = false;
    QByteArray request_;
    double sentMs_ = 0;
    double answerRttMs_ = -1;   // round trip of its reply or exception reply; < 0: none yet
    bool sawForeign_ = false;
    bool sawGarbage_ = false;   // bytes that never formed a valid frame
    bool retryNext_ = false;
};
