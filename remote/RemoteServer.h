#pragma once
// The SCPI server: newline-ended messages on a TCP socket (the raw-socket convention of
// networked instruments, port 5025 on the loopback address by default). Each client has
// its own session and error queue.
//
// Reading and running are apart: whatever a client sends is split into messages and
// queued the moment it arrives, and the queued commands run from a drain step of the
// event loop, one command of each client in turn. So a message is never left waiting for
// further bytes while a write waits for the load, no client holds the others up with a
// long message, and the window's Local acts before the next command. Commands of all
// clients run one at a time: a write that waits for the load is never overtaken.
//
// A client is ended (the others and the program go on, the reason goes to the log and
// to clientEnded) when it sends a message longer than the limit, control characters or
// bytes that are not UTF-8 text, an HTTP request (a web page's cross-site request), or
// nothing for the idle time-out; a message that stays unfinished for the idle time-out
// ends it too, as does not reading its answers for that long. While its queued messages
// or its unread answers pass their bounds nothing more is read from it, so no client can
// grow the program's memory. Connections beyond the client limit get one error line and
// are closed; connections from addresses the access list does not allow are refused.

#include "remote/RemoteAccess.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QTcpServer;
class QTimer;
class QTcpSocket;
class RemoteInstrument;

struct RemoteServerLimits {
    int maxClients = 4;
    qsizetype maxMessageBytes = 64 * 1024;
    int idleTimeoutMs = 300 * 1000;           // 0: no time-out
    qsizetype maxQueuedBytes = 64 * 1024;     // complete messages waiting to run
    qsizetype maxUnreadBytes = 64 * 1024;     // answers the client has not taken yet
};

class RemoteServer : public QObject {
    Q_OBJECT
public:
    explicit RemoteServer(RemoteInstrument& instrument, QObject* parent = nullptr);
    ~RemoteServer() override;

    // Starts listening (ending a previous listening and its clients first). False with
    // the reason in `error` when the address cannot be used (port taken, no such address).
    bool Listen(const QHostAddress& address, quint16 port, QString* error = nullptr);
    // Stops listening and ends every client.
    void Close();
    bool IsListening() const;
    QHostAddress Address() const;
    quint16 Port() const;
    int ClientCount() const;

    void SetLimits(const RemoteServerLimits& limits) { limits_ = limits; }
    const RemoteServerLimits& Limits() const { return limits_; }
    // Who may connect; loopback addresses only until set.
    void SetAccess(const RemoteAccess& access) { access_ = access; }
    const RemoteAccess& Access() const { return access_; }

    // Connections refused since the server was made: from an address the access list
    // does not allow, and that sent an HTTP request.
    int RefusedAddresses() const { return refusedAddresses_; }
    int RefusedHttp() const { return refusedHttp_; }

signals:
    void clientCountChanged(int count);
    // The server ended a client (or refused it) for `reason`.
    void clientEnded(const QString& peer, const QString& reason);

private:
    struct Client;

    void AcceptConnections();
    void TurnAway(QTcpSocket* socket, const QByteArray& line);
    void Receive(Client* client);
    bool QueueLine(Client* client, QByteArray line);
    void ScheduleDrain();
    void Drain();
    bool OutputFull(const Client* client) const;
    void IdleExpired(Client* client);
    void End(Client* client, const QString& reason);
    void RemoveGone();
    void ArmIdle(Client* client);

    RemoteInstrument& instrument_;
    QTcpServer* server_;
    RemoteServerLimits limits_;
    RemoteAccess access_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<std::unique_ptr<Client>> ended_;
    int nextClientId_ = 1;
    int refusedAddresses_ = 0;
    int refusedHttp_ = 0;
    int turnedAway_ = 0;        // sockets still saying "too many clients"
    bool processing_ = false;   // a drain step runs (maybe further up the stack)
    bool drainPosted_ = false;
    bool drainAgain_ = false;   // work arrived while a drain step ran
    bool destroying_ = false;
    // Brings the next drain step while a client's *OPC? or *WAI waits for its run.
    QTimer* runWait_;
};
