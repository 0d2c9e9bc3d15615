#pragma once
// The SCPI server: newline-ended messages on a TCP socket (the raw-socket convention of
// networked instruments, port 5025 on the loopback address by default). Each client has
// its own session and error queue; messages are executed one at a time, in the order
// they arrived, one message per client in turn, so a write that waits for the load is
// never overtaken by another client's command.
//
// A client is ended (the others and the program go on, the reason goes to the log and
// to clientEnded) when it sends a message longer than the limit, control characters or
// bytes that are not UTF-8 text, or nothing for the idle time-out. Clients beyond the
// limit are refused as they connect.

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;
class RemoteInstrument;

struct RemoteServerLimits {
    int maxClients = 4;
    qsizetype maxMessageBytes = 64 * 1024;
    int idleTimeoutMs = 300 * 1000;   // 0: no time-out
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

signals:
    void clientCountChanged(int count);
    // The server ended a client (or refused it) for `reason`.
    void clientEnded(const QString& peer, const QString& reason);

private:
    struct Client;

    void AcceptConnections();
    void Receive(Client* client);
    void ProcessMessages();
    bool TakeMessage(Client* client, QString* message);
    void End(Client* client, const QString& reason);
    void RemoveGone();
    void ArmIdle(Client* client);

    RemoteInstrument& instrument_;
    QTcpServer* server_;
    RemoteServerLimits limits_;
    std::vector<std::unique_ptr<Client>> clients_;
    std::vector<std::unique_ptr<Client>> ended_;
    bool processing_ = false;
    bool destroying_ = false;
};
