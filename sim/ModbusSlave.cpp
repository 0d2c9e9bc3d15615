/*
 * Turns one request frame into a log entry and, unless it is a broadcast, a reply frame.
 * ServeFrame drops frames for other addresses, takes start and count from bytes 2 to 5, and passes
 * function codes 0x01, 0x03, 0x05 and 0x10 to the LoadModel readers and writers. It builds a data
 * reply, a six-byte echo or, through ExceptionReply, an exception frame. Finished appends the CRC
 * as the last step.
 */
#include "sim/ModbusSlave.h"

#include "link/codec/FrameCodec.h"

namespace {
// Big-endian word from bytes i and i + 1; the caller keeps i + 1 inside the frame.
quint16 WordAt(const QByteArray& frame, int i)
{
    return quint16((quint8(frame[i]) << 8) | quint8(frame[i + 1]));
}

void AppendWord(QByteArray& frame, quint16 word)
{
    frame.append(char(word >> 8)).append(char(word & 0xFF));
}

QByteArray Finished(QByteArray frame)
{
    AppendCrc(frame);
    return frame;
}
}

QByteArray ExceptionReply(quint8 address, quint8 function, quint8 code)
{
    QByteArray frame;
    frame.append(char(address)).append(char(function | 0x80)).append(char(code));
    return Finished(frame);
}

SlaveOutcome ServeFrame(const QByteArray& frame, quint8 ownAddress, LoadModel& model)
{
    SlaveOutcome out;
    // A frame shorter than address, function and CRC is ignored: forThisSlave stays false and no
    // reply is sent.
    if (frame.size() < 4)
        return out;
    const quint8 address = quint8(frame[0]);
    const quint8 function = quint8(frame[1]);
    const bool broadcast = address == 0;
    if (!broadcast && address != ownAddress)
        return out;
    out.forThisSlave = true;

    SimRequest& entry = out.entry;
    entry.raw = frame;
    entry.address = address;
    entry.function = function;
    // Four- and five-byte frames leave start and count at their SimRequest defaults.
    if (frame.size() >= 6) {
        entry.start = WordAt(frame, 2);
        entry.count = WordAt(frame, 4);
    }

    quint8 exception = 0;
    QByteArray reply;
    reply.append(char(address)).append(char(function));

    switch (function) {
    case 0x01: {
        if (entry.count < 1 || entry.count > 2000) {
            exception = ModbusException::IllegalValue;
            break;
        }
        QList<bool> bits;
        exception = model.readCoils(entry.start, entry.count, bits);
        if (exception)
            break;
        // Coils are packed eight to a byte, least significant bit first, and the last byte is
        // padded with zeros: 10 coils give 2 bytes, and bit 0 of the first byte is the coil at
        // start.
        const int byteCount = (bits.size() + 7) / 8;
        reply.append(char(byteCount));
        for (int b = 0; b < byteCount; ++b) {
            quint8 packed = 0;
            for (int bit = 0; bit < 8 && b * 8 + bit < bits.size(); ++bit)
                if (bits[b * 8 + bit])
                    packed |= quint8(1u << bit);
            reply.append(char(packed));
        }
        break;
    }
    case 0x03: {
        if (entry.count < 1 || entry.count > 125) {
            exception = ModbusException::IllegalValue;
            break;
        }
        QList<quint16> words;
        exception = model.readRegisters(entry.start, entry.count, words);
        if (exception)
            break;
        reply.append(char(words.size() * 2));
        for (quint16 w : words)
            AppendWord(reply, w);
        break;
    }
    case 0x05: {
        const quint16 value = entry.count;   // the coil value sits where a count would
        entry.count = 1;
        entry.values = {value};
        // Any other value is refused before the model is touched.
        if (value != 0xFF00 && value != 0x0000) {
            exception = ModbusException::IllegalValue;
            break;
        }
        exception = model.writeCoil(entry.start, value == 0xFF00);
        if (!exception)
            reply = frame.left(6);
        break;
    }
    case 0x10: {
        const int byteCount = quint8(frame[6]);
        // Writing 2 registers needs a byte count of 4 and a frame of 13 bytes: 7 header bytes, 4
        // data bytes and 2 CRC bytes.
        if (entry.count < 1 || entry.count > 123 || byteCount != entry.count * 2 || frame.size() != 9 + byteCount) {
            exception = ModbusException::IllegalValue;
            break;
        }
        for (int i = 0; i < entry.count; ++i) {
            entry.values.append(WordAt(frame, 7 + 2 * i));
            // The sum is taken in 32 bits so start + i cannot wrap. The command code is taken from
            // whichever written word lands on RegCommand.
            if (quint32(entry.start) + i == LoadMap::RegCommand)
                entry.commandCode = entry.values.last();
        }
        exception = model.writeRegisters(entry.start, entry.values);
        if (!exception)
            reply = frame.left(6);
        break;
    }
    default:
        exception = ModbusException::IllegalFunction;
        break;
    }

    entry.exception = exception;
    // A broadcast has already acted on the model and its entry carries the exception, but its
    // reply stays empty.
    if (broadcast)
        return out;
    // On an exception, the data gathered in reply is discarded.
    out.reply = exception ? ExceptionReply(address, function, exception) : Finished(reply);
    entry.reply = out.reply;
    return out;
}
