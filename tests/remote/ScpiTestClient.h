#pragma once
// A raw-socket client for the tests that run the server in the test's own process:
// every wait runs the event loop, so the server answers meanwhile.
#include "app/Waits.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <ostream>

class ScpiTestClient {
public:
    bool Connect(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return DelayMsUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; }, 3000);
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
        if (!DelayMsUntil([this] { return socket.canReadLine(); }, timeoutMs))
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
        return DelayMsUntil([this] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
    }

    QTcpSocket socket;
};

// Texts in test messages as text, not as lists of bytes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
