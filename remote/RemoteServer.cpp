#include "remote/RemoteServer.h"

#include "remote/RemoteInstrument.h"
#include "remote/ScpiSession.h"

#include <QLoggingCategory>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

Q_LOGGING_CATEGORY(remoteLog, "taurex.remote")

namespace {

// Bytes no text message holds: control characters other than tab, CR and LF.
bool IsBinaryByte(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return (b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F;
}

} // namespace

struct RemoteServer::Client {
    QTcpSocket* socket = nullptr;
    QByteArray buffer;
    std::unique_ptr<ScpiSession> session;
    QTimer idle;
    QString peer;
    bool gone = false;
};

RemoteServer::RemoteServer(RemoteInstrument& instrument, QObject* parent)
    : QObject(parent), instrument_(instrument), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &RemoteServer::AcceptConnections);
}

RemoteServer::~RemoteServer()
{
    // The instrument may be gone already: it hears of nothing from here on.
    destroying_ = true;
    Close();
}

bool RemoteServer::Listen(const QHostAddress& address, quint16 port, QString* error)
{
    Close();
    if (server_->listen(address, port))
        return true;
    if (error)
        *error = server_->errorString();
    return false;
}

void RemoteServer::Close()
{
    server_->close();
    // Aborting a socket may report its disconnection at once: the list is not walked
    // while that happens.
    std::vector<QTcpSocket*> sockets;
    for (const auto& client : clients_)
        if (!client->gone) {
            client->gone = true;
            sockets.push_back(client->socket);
        }
    RemoveGone();
    for (QTcpSocket* socket : sockets)
        socket->abort();
}

bool RemoteServer::IsListening() const
{
    return server_->isListening();
}

QHostAddress RemoteServer::Address() const
{
    return server_->serverAddress();
}

quint16 RemoteServer::Port() const
{
    return server_->serverPort();
}

int RemoteServer::ClientCount() const
{
    return int(std::count_if(clients_.begin(), clients_.end(), [](const auto& c) { return !c->gone; }));
}

void RemoteServer::AcceptConnections()
{
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        const QString peer = QStringLiteral("%1:%2").arg(socket->peerAddress().toString()).arg(socket->peerPort());
        if (ClientCount() >= limits_.maxClients) {
            const QString reason = QStringLiteral("refused: %1 clients are connected already").arg(limits_.maxClients);
            qCWarning(remoteLog).noquote() << "remote client" << peer << reason;
            emit clientEnded(peer, reason);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto client = std::make_unique<Client>();
        Client* c = client.get();
        c->socket = socket;
        c->peer = peer;
        c->session = std::make_unique<ScpiSession>(instrument_);
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        c->idle.setSingleShot(true);
        connect(&c->idle, &QTimer::timeout, this, [this, c] {
            End(c, QStringLiteral("silent for %1 s").arg(limits_.idleTimeoutMs / 1000.0));
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { Receive(c); });
        connect(socket, &QTcpSocket::disconnected, this, [this, c] {
            c->gone = true;
            RemoveGone();
        });
        clients_.push_back(std::move(client));
        qCInfo(remoteLog).noquote() << "remote client" << peer << "connected";
        ArmIdle(c);
        emit clientCountChanged(ClientCount());
        // Bytes may have come with the connection.
        if (socket->bytesAvailable() > 0)
            Receive(c);
    }
}

void RemoteServer::ArmIdle(Client* client)
{
    if (limits_.idleTimeoutMs > 0)
        client->idle.start(limits_.idleTimeoutMs);
}

void RemoteServer::Receive(Client* client)
{
    if (client->gone)
        return;
    const QByteArray bytes = client->socket->readAll();
    if (bytes.isEmpty())
        return;
    ArmIdle(client);
    if (std::any_of(bytes.begin(), bytes.end(), IsBinaryByte)) {
        End(client, QStringLiteral("sent binary data"));
        return;
    }
    client->buffer += bytes;
    // The part after the last line end is a message still arriving: it must stay within
    // the limit too, or a client could fill the memory with one endless line.
    const qsizetype lastEnd = client->buffer.lastIndexOf('\n');
    if (client->buffer.size() - (lastEnd + 1) > limits_.maxMessageBytes) {
        End(client, QStringLiteral("sent a message longer than %1 bytes").arg(limits_.maxMessageBytes));
        return;
    }
    ProcessMessages();
}

bool RemoteServer::TakeMessage(Client* client, QString* message)
{
    const qsizetype end = client->buffer.indexOf('\n');
    if (end < 0)
        return false;
    QByteArray line = client->buffer.left(end);
    client->buffer.remove(0, end + 1);
    if (line.size() > limits_.maxMessageBytes) {
        End(client, QStringLiteral("sent a message longer than %1 bytes").arg(limits_.maxMessageBytes));
        return false;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    *message = decoder(line);
    if (decoder.hasError()) {
        End(client, QStringLiteral("sent bytes that are not UTF-8 text"));
        return false;
    }
    return true;
}

void RemoteServer::ProcessMessages()
{
    // A command that waits for the load runs events, and with them this routine again:
    // the messages arriving meanwhile wait in their buffers for the loop below.
    if (processing_)
        return;
    processing_ = true;
    for (bool progress = true; progress;) {
        progress = false;
        for (size_t i = 0; i < clients_.size(); ++i) {
            Client* client = clients_[i].get();
            QString message;
            if (client->gone || !TakeMessage(client, &message))
                continue;
            progress = true;
            const QByteArray reply = client->session->Execute(message);
            if (!client->gone && !reply.isEmpty())
                client->socket->write(reply);
        }
    }
    processing_ = false;
    RemoveGone();
}

void RemoteServer::End(Client* client, const QString& reason)
{
    if (client->gone)
        return;
    qCWarning(remoteLog).noquote() << "remote client" << client->peer << "ended:" << reason;
    client->gone = true;
    client->idle.stop();
    emit clientEnded(client->peer, reason);
    QTcpSocket* socket = client->socket;
    RemoveGone();
    socket->abort();
}

void RemoteServer::RemoveGone()
{
    // A client's session may be running a command further up the stack.
    if (processing_)
        return;
    const auto firstGone = std::stable_partition(clients_.begin(), clients_.end(), [](const auto& c) { return !c->gone; });
    if (firstGone == clients_.end())
        return;
    for (auto it = firstGone; it != clients_.end(); ++it) {
        (*it)->idle.stop();
        (*it)->socket->disconnect(this);
        (*it)->socket->deleteLater();
        // Freed once the event that ended it (maybe its own timer's) has returned.
        ended_.push_back(std::move(*it));
    }
    clients_.erase(firstGone, clients_.end());
    QTimer::singleShot(0, this, [this] { ended_.clear(); });
    if (destroying_)
        return;
    const int count = ClientCount();
    emit clientCountChanged(count);
    if (count == 0)
        instrument_.ClientsGone();
}
