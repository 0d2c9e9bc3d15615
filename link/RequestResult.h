#pragma once
// How one request to the load ended.

#include <QMetaType>
#include <QtGlobal>

enum class RequestResult : quint8 {
    Done,        // a valid reply arrived (for a write: the load acknowledged it)
    TimedOut,    // nothing valid came before the reply time-out
    Exception,   // the load refused it with a Modbus exception reply; the code says why
    Dropped,     // never sent, or given up: port closed, program closing, link lost
    Pending,     // still open when the caller's wait was over (a wait of 0, or a slow load)
};

struct RequestOutcome {
    RequestResult result = RequestResult::Dropped;
    quint8 exceptionCode = 0;   // with Exception: the code of the load's refusal

    bool Ok() const { return result == RequestResult::Done; }
    bool operator==(const RequestOutcome&) const = default;
};

Q_DECLARE_METATYPE(RequestOutcome)

// The exception code of a Modbus exception reply (address, function | 0x80, code, CRC),
// or 0 when `frame` is not one.
quint8 ExceptionReplyCode(const QByteArray& frame);
