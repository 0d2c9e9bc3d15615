#pragma once
// Fault injection on the load's replies: what actually goes on the line for a reply once
// the configured faults have had their say (dropped, wrong CRC, noise in front, delayed,
// split into chunks with pauses). Counted faults are used up as replies pass.

#include "sim/SimTypes.h"

#include <QByteArray>
#include <QList>

struct ReplyWrite {
    double offsetMs = 0;   // after the moment the reply would normally go out
    QByteArray bytes;
};

struct ReplyPlan {
    bool dropped = false;
    QList<ReplyWrite> writes;   // in order
};

// A refusal (exception reply) or another sender's address replaces the reply before the
// other faults; both keep the CRC valid. `replyNumber` counts every reply the load produced, this one included (1, 2, ...).
ReplyPlan PlanReply(const QByteArray& reply, qint64 replyNumber, SimFaults& faults);
