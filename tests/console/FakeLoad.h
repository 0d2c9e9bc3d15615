/*
 * Emulates the load end of the serial link. The constructor opens a non-blocking pseudo-terminal
 * master and attaches a Qt read notifier, so requests are handled only while an event loop runs.
 * Receive then drains every available byte into a pending buffer, cuts whole frames by their
 * function code and drops any whose CRC check fails. Answer writes one log line per accepted frame
 * and sends a reply with a fresh CRC back to the master. The test and the notifier callback share
 * only the log and the coil table.
 */
#pragma once
// A minimal Modbus-RTU load on a pseudo-terminal for the console tests: the link opens
// the slave side as its serial port; this side answers every request at once (writes
// are acknowledged, reads return zeros or the coil bits given) and keeps a readable log
// of what the load received, such as "CMD 42", "FLOAT 0A05 50", "CCBLOCK 12.5",
// "COIL 0501 OFF".

#include "link/codec/FrameCodec.h"

#include <QByteArray>
#include <QHash>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <memory>
#include <stdlib.h>
#include <unistd.h>

namespace consoletest {

class FakeLoad {
public:
    FakeLoad()
    {
        // O_NOCTTY keeps the terminal from becoming this process's controlling terminal. If any
        // step fails, the constructor returns with slavePath_ empty, so IsValid reports false even
        // when master_ is already open.
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            return;
        // Non-blocking, so the drain loop in Receive ends when read returns -1 on an empty buffer
        // instead of hanging the event loop.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        slavePath_ = QString::fromLocal8Bit(ptsname(master_));
        notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Receive(); });
    }
    ~FakeLoad()
    {
        // The notifier is destroyed before the descriptor it watches is closed.
        notifier_.reset();
        if (master_ >= 0)
            ::close(master_);
    }
    // Not copyable: the notifier's lambda captures this, and the descriptor has a single owner.
    FakeLoad(const FakeLoad&) = delete;
    FakeLoad& operator=(const FakeLoad&) = delete;

    bool IsValid() const { return master_ >= 0 && !slavePath_.isEmpty(); }
    QString SlavePath() const { return slavePath_; }

    // What the load received, one entry per request, oldest first.
    QStringList Log() const { return log_; }
    void ClearLog() { log_.clear(); }
    // Coil byte returned for a read-coils request starting at this address.
    void SetCoils(quint16 start, quint8 bits) { coils_[start] = bits; }

private:
    void Receive()
    {
        char chunk[512];
        for (;;) {
            const ssize_t n = ::read(master_, chunk, sizeof chunk);
            if (n <= 0)
                break;
            pending_.append(chunk, int(n));
        }
        // Bytes of an incomplete frame stay in pending_ until the next notification. A frame that
        // fails CheckCrc gets no reply, so the link sees a time-out.
        for (;;) {
            const int length = FrameLength(pending_);
            if (length == 0 || pending_.size() < length)
                return;
            const QByteArray frame = pending_.left(length);
            pending_.remove(0, length);
            if (CheckCrc(frame, length))
                Answer(frame);
        }
    }

    // Returns 0 while too few bytes have arrived to know the length.
    static int FrameLength(const QByteArray& bytes)
    {
        if (bytes.size() < 2)
            return 0;
        switch (quint8(bytes[1])) {
        // Read coils, read registers and write single coil are fixed at 8 bytes. A write-multiple
        // frame is 7 header bytes, the byte count at index 6 and 2 CRC bytes; for a float write
        // with count 4 that is 13 bytes.
        case 0x01: case 0x03: case 0x05: return 8;
        case 0x10: return bytes.size() < 7 ? 0 : 9 + quint8(bytes[6]);
        default: return int(bytes.size());   // unknown: drop what is there
        }
    }

    // Reads a big-endian word, so bytes 0x0A, 0x05 give 0x0A05.
    static quint16 Word(const QByteArray& f, int i) { return quint16(quint8(f[i]) << 8 | quint8(f[i + 1])); }

    // Each reply starts with the request's address and function. For read registers the reply
    // carries count×2 zero bytes, so count 4 gives byte count 8. Writes echo the first six request
    // bytes. An unknown function gets only address, function and CRC.
    void Answer(const QByteArray& f)
    {
        const quint8 function = quint8(f[1]);
        const quint16 start = Word(f, 2);
        QByteArray reply;
        reply.append(f[0]).append(char(function));
        if (function == 0x01) {
            log_ << QStringLiteral("READCOILS %1").arg(start, 4, 16, QLatin1Char('0')).toUpper();
            reply.append(char(1)).append(char(coils_.value(start, 0)));
        } else if (function == 0x03) {
            const int count = Word(f, 4);
            log_ << QStringLiteral("READ %1").arg(start, 4, 16, QLatin1Char('0')).toUpper();
            reply.append(char(count * 2)).append(QByteArray(count * 2, '\0'));
        } else if (function == 0x05) {
            log_ << QStringLiteral("COIL %1 %2").arg(QString::number(start, 16).toUpper().rightJustified(4, QLatin1Char('0')),
                                                    quint8(f[4]) == 0xFF ? QStringLiteral("ON") : QStringLiteral("OFF"));
            reply = f.left(6);
        } else if (function == 0x10) {
            log_ << DescribeWrite(f, start);
            reply = f.left(6);
        }
        AppendCrc(reply);
        ssize_t written = ::write(master_, reply.constData(), size_t(reply.size()));
        (void)written;
    }

    // A one-register write to 0x0A00 is a command word at offset 7, e.g. "CMD 42". A
    // three-register write there adds a float at offset 9. Any other two-register write is logged
    // as a float at its start address.
    static QString DescribeWrite(const QByteArray& f, quint16 start)
    {
        if (start == 0x0A00 && Word(f, 4) == 1)
            return QStringLiteral("CMD %1").arg(Word(f, 7));
        if (start == 0x0A00 && Word(f, 4) == 3)
            return QStringLiteral("CCBLOCK cmd=%1 %2").arg(Word(f, 7)).arg(double(FloatAt(f, 9)));
        if (Word(f, 4) == 2)
            return QStringLiteral("FLOAT %1 %2").arg(QString::number(start, 16).toUpper().rightJustified(4, QLatin1Char('0')))
                .arg(double(FloatAt(f, 7)));
        return QStringLiteral("WRITE %1").arg(QString::number(start, 16).toUpper());
    }

    int master_ = -1;
    QString slavePath_;
    std::unique_ptr<QSocketNotifier> notifier_;
    // Received bytes that do not yet form a whole frame.
    QByteArray pending_;
    QStringList log_;
    // Keyed by start address; a read of an address never set answers 0.
    QHash<quint16, quint8> coils_;
};

} // namespace consoletest
