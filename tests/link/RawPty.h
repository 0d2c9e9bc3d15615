#pragma once
// A pseudo-terminal whose master side the test holds: the link opens the slave path as
// its serial port, and the test reads exactly the bytes the link writes and answers
// with bytes of its own.

#include "app/Waits.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace linktest {

class RawPty {
public:
    RawPty()
    {
        m_master = posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
            return;
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_slavePath = QString::fromLocal8Bit(ptsname(m_master));
    }
    ~RawPty() { Close(); }
    RawPty(const RawPty&) = delete;
    RawPty& operator=(const RawPty&) = delete;

    bool IsValid() const { return m_master >= 0 && !m_slavePath.isEmpty(); }
    QString SlavePath() const { return m_slavePath; }
    void Close()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }

    // Bytes the port has written so far, without waiting.
    QByteArray ReadAvailable()
    {
        QByteArray out;
        char buffer[512];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            out.append(buffer, n);
        }
        return out;
    }
    // Runs the event loop (the port writes from it) until `count` bytes arrived or the
    // time is up; returns what arrived.
    QByteArray ReadBytes(int count, int timeoutMs = 2000)
    {
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        while (out.size() < count && clock.elapsed() < timeoutMs) {
            DelayMs(2);
            out += ReadAvailable();
        }
        return out;
    }
    // Whatever arrives within `ms` (time driven by the program's own wait).
    QByteArray Drain(int ms)
    {
        DelayMs(ms);
        return ReadAvailable();
    }
    void Write(const QByteArray& bytes)
    {
        ssize_t written = ::write(m_master, bytes.constData(), size_t(bytes.size()));
        (void)written;
    }

private:
    int m_master = -1;
    QString m_slavePath;
};

} // namespace linktest
