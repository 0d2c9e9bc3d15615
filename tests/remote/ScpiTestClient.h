#pragma once

// Under AddressSanitizer freed memory waits in the sanitizer's quarantine (hundreds of MB), so
// the resident size says nothing about the server's own growth there: the memory bounds are
// checked in the normal build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeIsTheProgramsOwn = false;
#else
constexpr bool kResidentSizeIsTheProgramsOwn = true;
#endif
// A raw-socket client for the tests that run the server in the test's own process:
// every wait runs the event loop, so the server answers meanwhile.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTimer>
#include <QFile>
#include <QTcpSocket>
#include <ostream>
#include <unistd.h>

#include "app/Waits.h"

// Runs events until `done` holds, waking on every event (not in fixed steps), so a
// round trip costs what the server takes; false after timeoutMs.
template <typename Condition>
bool RunEventsUntil(Condition done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QTimer deadline;
    deadline.start(timeoutMs);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Wakes RunEventsUntil from another thread, whose change of the condition is no event of
// this one.
inline void WakeEventLoop()
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

class ScpiTestClient {
public:
    ScpiTestClient() { socket.setSocketOption(QAbstractSocket::LowDelayOption, 1); }
    // From `source` (another loopback address) when given.
    bool Connect(quint16 port, const QHostAddress& source = QHostAddress())
    {
        if (!source.isNull())
            socket.bind(source);
        socket.connectToHost(QHostAddress::LocalHost, port);
        const bool connected = RunEventsUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000);
        socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        return connected;
    }
    void Send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.flush();
    }
    void SendLine(const QString& line) { Send(line.toUtf8() + '\n'); }
    // The next answer line without its end; empty when none came in time.
    QString ReadLine(int timeoutMs = 3000)
    {
        if (!RunEventsUntil([this] { return socket.canReadLine(); }, timeoutMs))
            return {};
        return QString::fromUtf8(socket.readLine()).chopped(1);
    }
    QString Query(const QString& line, int timeoutMs = 3000)
    {
        SendLine(line);
        return ReadLine(timeoutMs);
    }
    // True once the server closed the connection.
    bool WaitClosed(int timeoutMs = 3000)
    {
        return RunEventsUntil([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }

    QTcpSocket socket;
};

// The resident size of this process in bytes.
inline qint64 ResidentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    return statm.readAll().split(' ').value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

// Texts in test messages as text, not as lists of bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
