#include "link/LinkMonitor.h"

#include "app/DataStru.h"
#include "link/LoadLink.h"
#include "link/ReplyDecoder.h"

#include <QDateTime>

namespace {
// Keeps the monitor as a child of its link, found again by name.
class MonitorHolder : public QObject {
public:
    explicit MonitorHolder(QObject* parent) : QObject(parent) { setObjectName(kName); }
    static constexpr const char* kName = "LinkMonitor";
    LinkMonitor monitor;
};
} // namespace

LinkMonitor::LinkMonitor(int frameCapacity)
    : frames_(frameCapacity)
{
    clock_.start();
    startWallMs_ = QDateTime::currentMSecsSinceEpoch();
}

LinkMonitor& LinkMonitor::Of(LoadLink& link)
{
    if (auto* holder = link.findChild<QObject*>(QString::fromLatin1(MonitorHolder::kName), Qt::FindDirectChildrenOnly))
        return static_cast<MonitorHolder*>(holder)->monitor;
    auto* holder = new MonitorHolder(&link);
    LinkMonitor* monitor = &holder->monitor;
    // The link's own times are wall-clock milliseconds; the monitor times everything on
    // its monotonic clock, finer and immune to clock changes.
    QObject::connect(&link, &LoadLink::frameSent, holder,
                     [monitor](const QByteArray& frame, qint64) { monitor->requestSent(frame); });
    QObject::connect(&link, &LoadLink::frameReceived, holder,
                     [monitor](const QByteArray& bytes, qint64) { monitor->frameReceived(bytes); });
    QObject::connect(&link, &LoadLink::lateInputDiscarded, holder,
                     [monitor](const QByteArray& bytes, qint64) { monitor->lateInput(bytes); });
    QObject::connect(&link, &LoadLink::requestEnded, holder, [monitor](quint8, const RequestOutcome& outcome) {
        monitor->requestEnded(outcome.result, outcome.exceptionCode);
    });
    return *monitor;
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
    // The link ends every request before it sends the next; one still open here was
    // given up without a word.
    if (inFlight_)
        requestEnded(RequestResult::Dropped, 0, timeMs);
    sawForeign_ = sawGarbage_ = false;
    answerRttMs_ = -1;
    ++stats_.requests;
    stats_.bytesTx += frame.size();
    inFlight_ = true;
    request_ = frame;
    sentMs_ = timeMs;
    log(FrameDirection::Sent, frame, timeMs, FrameFault::None, -1, retryNext_);
    retryNext_ = false;
}

void LinkMonitor::lateInput(const QByteArray& bytes)
{
    lateInput(bytes, nowMs());
}

void LinkMonitor::lateInput(const QByteArray& bytes, double timeMs)
{
    stats_.bytesRx += bytes.size();
    ++stats_.lateReplies;
    log(FrameDirection::Received, bytes, timeMs, FrameFault::Late);
}

void LinkMonitor::frameReceived(const QByteArray& bytes)
{
    frameReceived(bytes, nowMs());
}

void LinkMonitor::frameReceived(const QByteArray& bytes, double timeMs)
{
    stats_.bytesRx += bytes.size();
    const float rtt = inFlight_ ? float(timeMs - sentMs_) : -1.0f;
    if (ExceptionReplyCode(bytes) != 0) {
        if (inFlight_)
            answerRttMs_ = rtt;
        if (!inFlight_)
            ++stats_.lateReplies;
        log(FrameDirection::Received, bytes, timeMs, inFlight_ ? FrameFault::Exception : FrameFault::Late, rtt);
    } else if (!IsCompleteReply(bytes)) {
        sawGarbage_ = true;
        log(FrameDirection::Received, bytes, timeMs, FrameFault::CrcError);
    } else if (!IsReplyFromLoad(bytes, SystemPara.LoadAddress)) {
        sawForeign_ = true;
        log(FrameDirection::Received, bytes, timeMs, FrameFault::Foreign);
    } else if (inFlight_) {
        answerRttMs_ = rtt;
        log(FrameDirection::Received, bytes, timeMs, FrameFault::None, rtt);
    } else {
        ++stats_.lateReplies;
        log(FrameDirection::Received, bytes, timeMs, FrameFault::Late);
    }
}

void LinkMonitor::requestEnded(RequestResult result, quint8 exceptionCode)
{
    requestEnded(result, exceptionCode, nowMs());
}

void LinkMonitor::requestEnded(RequestResult result, quint8 exceptionCode, double timeMs)
{
    if (!inFlight_ || result == RequestResult::Pending)
        return;
    inFlight_ = false;
    switch (result) {
    case RequestResult::Done:
        if (answerRttMs_ >= 0)
            stats_.addRoundTrip(answerRttMs_);
        stats_.countOutcome(RequestEnd::Reply);
        break;
    case RequestResult::Exception:
        // The load answered, with a refusal: its round trip counts like any other.
        if (answerRttMs_ >= 0)
            stats_.addRoundTrip(answerRttMs_);
        stats_.countOutcome(RequestEnd::Exception, exceptionCode);
        break;
    case RequestResult::TimedOut:
        if (sawGarbage_) {
            stats_.countOutcome(RequestEnd::CrcError);
        } else if (sawForeign_) {
            stats_.countOutcome(RequestEnd::Foreign);
        } else {
            log(FrameDirection::None, QByteArray(), timeMs, FrameFault::TimeOut);
            stats_.countOutcome(RequestEnd::TimeOut);
        }
        break;
    case RequestResult::Dropped:
    case RequestResult::Pending:
        log(FrameDirection::None, QByteArray(), timeMs, FrameFault::Dropped);
        stats_.countOutcome(RequestEnd::Dropped);
        break;
    }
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
}

void LinkMonitor::log(FrameDirection direction, const QByteArray& bytes, double timeMs, FrameFault fault, float rttMs,
                      bool retry)
{
    FrameRecord record;
    record.timeMs = timeMs;
    // The log keeps up to its capacity of frames for hours: a frame that shares a much
    // larger buffer (bytes read from the port in one large chunk) is kept as a copy of
    // its own bytes, so the ring holds a few bytes per frame and not the whole buffer.
    record.bytes = bytes.capacity() > 2 * bytes.size() + 64 ? QByteArray(bytes.constData(), bytes.size()) : bytes;
    record.request = direction == FrameDirection::Sent ? bytes : request_;
    record.rttMs = rttMs;
    record.direction = direction;
    record.fault = fault;
    record.retry = retry;
    frames_.append(std::move(record));
}
