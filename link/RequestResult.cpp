/*
 * Recognizes a five-byte exception reply of the load and extracts its code.
 */
#include "link/RequestResult.h"

#include "link/codec/FrameCodec.h"

#include <QByteArray>

quint8 ExceptionReplyCode(const QByteArray& frame)
{
    if (frame.size() != 5 || (quint8(frame[1]) & 0x80) == 0 || !CheckCrc(frame, 5))
        return 0;
    return quint8(frame[2]);
}
