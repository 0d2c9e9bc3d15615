#pragma once
// Watches the line to the load: the link reports what happens (a request sent, bytes
// received, a reply accepted, a frame that is no reply, a time-out, a retry, a
// reconnection) and the monitor counts it (LinkStatistics) and keeps the newest frames
// (FrameLog). It decides how a request that got no reply ended from the bytes that
// came back meanwhile. Everything runs on the link's thread; the calls cost a few
// additions and one shared-byte copy per frame, so the link makes them always.

#include "link/FrameLog.h"
#include "link/LinkStatistics.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

class LinkMonitor {
public:
    explicit LinkMonitor(int frameCapacity = FrameLog::kDefaultCapacity);

    // Milliseconds since the monitor started, the time base of every record.
    double nowMs() const;

    // A request goes on the line. A request still in flight then ends unanswered.
    void requestSent(const QByteArray& frame);
    void requestSent(const QByteArray& frame, double timeMs);
    // A chunk of bytes arrived (before the link looks at it).
    void bytesReceived(const QByteArray& chunk);
    void bytesReceived(const QByteArray& chunk, double timeMs);
    // A complete, valid reply of the load was accepted; without a request in flight it
    // is logged as a late reply and ends nothing.
    void replyAccepted(const QByteArray& frame);
    void replyAccepted(const QByteArray& frame, double timeMs);
    // A frame with a valid CRC that is not the load's reply (another address, or a
    // length that does not fit its function); the request stays in flight.
    void foreignFrame(const QByteArray& frame);
    // The request's time-out ran out: it ended as an exception when the bytes that came
    // back are the load's exception reply, as a CRC error when bytes came that never
    // formed a valid frame, as foreign when only foreign frames came, else as a time-out.
    void requestTimedOut();
    void requestTimedOut(double timeMs);
    // The port closed or vanished: a request in flight ends as dropped.
    void linkDropped();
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
    LinkStatistics stats_;
    FrameLog frames_;
    bool keepCounters_ = false;
    QString lineIdentity_;

    // The request in flight and what came back for it so far.
    bool inFlight_ = false;
    QByteArray request_;
    double sentMs_ = 0;
    QByteArray pending_;        // bytes received since the last frame the link took (kept
                                // allocated between requests)
    double pendingMs_ = 0;      // when the last of them arrived
    bool sawForeign_ = false;
    bool sawGarbage_ = false;   // bytes that were given up without forming a frame
    bool retryNext_ = false;
};
