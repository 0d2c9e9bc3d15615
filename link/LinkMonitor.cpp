#include "link/LinkMonitor.h"

#include "link/codec/FrameCodec.h"

namespace {
// The receive buffer is given up past this size (no reply of the load is longer than
// 21 bytes); the bytes then count as a CRC error of the request in flight.
constexpr qsizetype kMaxPending = 256;

// A Modbus exception reply: address, function with its top bit set, code, CRC.
bool IsExceptionReply(const QByteArray& bytes)
{
    return bytes.size() == 5 && (quint8(bytes[1]) & 0x80) != 0 && CheckCrc(bytes, 5);
}
} // namespace

LinkMonitor::LinkMonitor(int frameCapacity)
    : frames_(frameCapacity)
{
    clock_.start();
}

double LinkMonitor::nowMs() const
{
    return double(clock_.nsecsElapsed()) / 1e6;
}

void LinkMonitor::requestSent(const QByteArray& frame)
{
    requestSent(frame, nowMs());
}

void LinkMonitor::requestSent(const QByteArray& frame, double timeMs)
{
    // A new request discards whatever came for the previous one, which thereby ends.
    if (inFlight_)
        requestTimedOut(timeMs);
    pending_.truncate(0);
    sawForeign_ = sawGarbage_ = false;
    ++stats_.requests;
    stats_.bytesTx += frame.size();
    inFlight_ = true;
    request_ = frame;
    sentMs_ = timeMs;
    log(FrameDirection::Sent, frame, timeMs, FrameFault::None, -1, retryNext_);
    retryNext_ = false;
}

void LinkMonitor::bytesReceived(const QByteArray& chunk)
{
    bytesReceived(chunk, nowMs());
}

void LinkMonitor::bytesReceived(const QByteArray& chunk, double timeMs)
{
    stats_.bytesRx += chunk.size();
    pending_.append(chunk);
    pendingMs_ = timeMs;
    if (pending_.size() > kMaxPending) {
        sawGarbage_ = true;
        pending_.truncate(0);
    }
}

void LinkMonitor::replyAccepted(const QByteArray& frame)
{
    replyAccepted(frame, nowMs());
}

void LinkMonitor::replyAccepted(const QByteArray& frame, double timeMs)
{
    pending_.truncate(0);
    if (!inFlight_) {
        log(FrameDirection::Received, frame, timeMs, FrameFault::Late);
        return;
    }
    const double rtt = timeMs - sentMs_;
    stats_.addRoundTrip(rtt);
    log(FrameDirection::Received, frame, timeMs, FrameFault::None, float(rtt));
    stats_.countOutcome(RequestEnd::Reply);
    inFlight_ = false;
}

void LinkMonitor::foreignFrame(const QByteArray& frame)
{
    pending_.truncate(0);
    sawForeign_ = true;
    log(FrameDirection::Received, frame, nowMs(), FrameFault::Foreign);
}

void LinkMonitor::requestTimedOut()
{
    requestTimedOut(nowMs());
}

void LinkMonitor::requestTimedOut(double timeMs)
{
    if (!inFlight_)
        return;
    if (IsExceptionReply(pending_)) {
        // The load answered, with a refusal: its round trip counts like any other, up to
        // the moment its bytes arrived.
        const double rtt = pendingMs_ - sentMs_;
        stats_.addRoundTrip(rtt);
        log(FrameDirection::Received, pending_, pendingMs_, FrameFault::Exception, float(rtt));
        stats_.countOutcome(RequestEnd::Exception, quint8(pending_[2]));
    } else if (!pending_.isEmpty() || sawGarbage_) {
        log(FrameDirection::Received, pending_, pending_.isEmpty() ? timeMs : pendingMs_, FrameFault::CrcError);
        stats_.countOutcome(RequestEnd::CrcError);
    } else if (sawForeign_) {
        stats_.countOutcome(RequestEnd::Foreign);
    } else {
        log(FrameDirection::None, QByteArray(), timeMs, FrameFault::TimeOut);
        stats_.countOutcome(RequestEnd::TimeOut);
    }
    inFlight_ = false;
    pending_.truncate(0);
}

void LinkMonitor::linkDropped()
{
    if (!inFlight_)
        return;
    const double timeMs = nowMs();
    log(FrameDirection::None, QByteArray(), timeMs, FrameFault::Dropped);
    stats_.countOutcome(RequestEnd::Dropped);
    inFlight_ = false;
    pending_.truncate(0);
}

void LinkMonitor::retried()
{
    ++stats_.retries;
    retryNext_ = true;
}

void LinkMonitor::reconnected()
{
    ++stats_.reconnects;
}

void LinkMonitor::connectionStarting(const QString& lineIdentity)
{
    if (lineIdentity == lineIdentity_)
        return;
    const bool firstLine = lineIdentity_.isNull();
    lineIdentity_ = lineIdentity;
    if (!firstLine && !keepCounters_)
        resetStatistics();
}

void LinkMonitor::resetStatistics()
{
    stats_.reset();
    // A request in flight is forgotten too: its end must not count in the new figures.
    inFlight_ = false;
    pending_.truncate(0);
}

void LinkMonitor::log(FrameDirection direction, const QByteArray& bytes, double timeMs, FrameFault fault, float rttMs,
                      bool retry)
{
    FrameRecord record;
    record.timeMs = timeMs;
    record.bytes = bytes;
    record.request = direction == FrameDirection::Sent ? bytes : request_;
    record.rttMs = rttMs;
    record.direction = direction;
    record.fault = fault;
    record.retry = retry;
    frames_.append(std::move(record));
}
