#pragma once
// Serves one request frame the way the load's Modbus-RTU slave does: it answers only
// frames for its own address (address 0 is a broadcast: it acts but stays silent),
// checks function, quantity, address and value in the order the Modbus rules give, and
// answers with the data, an echo, or an exception (address, function | 0x80, code, CRC).

#include "sim/LoadModel.h"
#include "sim/SimTypes.h"

#include <QByteArray>

struct SlaveOutcome {
    bool forThisSlave = false;   // own address or broadcast
    QByteArray reply;            // empty: nothing to send
    SimRequest entry;            // for the request log (time and answered are filled in later)
};

// `frame` is a complete frame with a valid CRC.
SlaveOutcome ServeFrame(const QByteArray& frame, quint8 ownAddress, LoadModel& model);

// Exception reply: address, function | 0x80, code, CRC.
QByteArray ExceptionReply(quint8 address, quint8 function, quint8 code);
