#pragma once
// Turns a reply of the load into program state: which buffers are a complete reply, and
// what each reply kind changes in LoadStatus and SystemPara.

#include <QByteArray>
#include <QtGlobal>

// What a decoded reply changed; the link tells the windows in this order.
struct DecodedReply {
    bool ModelIdentified = false;          // mode, short circuit, ModelIndex, name, ratings
    bool ModeRefresh = false;              // limits or presets read
    bool Reading = false;                  // voltage, current, resistance, power
    bool PlotSampleDue = false;            // the reading is also a monitor-plot sample
    bool InvalidReading = false;           // a reading reply that holds no numbers (NaN, infinite)
    bool InputSwitchedOffByProtection = false;
    bool Capacity = false;
};

// A reply is complete when the buffer holds at least 6 bytes and its last two bytes are
// the CRC of the bytes before. Nothing else marks the end of a frame, so a reply split
// over several chunks is complete once its last chunk is in.
bool IsCompleteReply(const QByteArray& buffer);

// True when a complete frame is a reply of the load at `address`: it carries that
// address, and its length fits its function code (a read reply holds exactly the bytes its
// byte count names; a write reply is the 8-byte echo). A frame from another slave on the
// line, or one whose count does not fit, is no reply and is dropped like noise.
bool IsReplyFromLoad(const QByteArray& frame, quint8 address);
// A buffer that is no reply as a whole but a reply of the load followed by another
// complete frame: the length of that first (late) reply, 0 when the buffer is not so.
qsizetype LateFrameLength(const QByteArray& buffer, quint8 address);

// True when a sample is due for the monitor plots: at least `trackRate` seconds since
// `lastTick` (ticks wrap; their difference is taken unsigned).
bool IsPlotSampleDue(quint32 now, quint32 lastTick, double trackRate);

// Decodes a complete reply by its function code and the kind of request outstanding.
// Frames of another function code, of a kind that does not match, or too short for
// the kind change nothing. A reading that is due as a plot sample moves LastPlotTick
// to `now`.
DecodedReply DecodeReply(const QByteArray& frame, quint8 awaitingReply, quint32 now);

// The load's mode code (1 CC, 2 CV, 3 CW, 4 CR) as the program's mode (1 CV, 2 CC,
// 3 CR, 4 CW); 0 for any other code (short circuit 26 among them).
quint8 ModeFromLoadCode(quint8 loadCode);
