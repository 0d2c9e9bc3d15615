#include "remote/RemoteServer.h"

#include "remote/RemoteInstrument.h"
#include "remote/ScpiSession.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <deque>

Q_LOGGING_CATEGORY(remoteLog, "taurex.remote")

namespace {

// How long a connection turned away for the client limit stays to let its error line
// reach the client, and how many may wait so at once.
constexpr int TurnAwayMs = 1000;
constexpr int MaxTurnedAway = 16;
// How often a client's *OPC? or *WAI looks whether its run has ended.
constexpr int RunWaitPollMs = 10;

// Bytes no text message holds: control characters other than tab, CR and LF.
bool IsBinaryByte(char byte)
{
    const auto b = static_cast<unsigned char>(byte);
    return (b < 0x20 && b != '\t' && b != '\r' && b != '\n') || b == 0x7F;
}

// A line of an HTTP request: the request line ("POST /path HTTP/1.1") or a header line
// ("Host: 127.0.0.1:5025"). No SCPI command has either form: a header of the language
// never has a blank right after a colon.
bool LooksLikeHttp(const QByteArray& line)
{
    static const QRegularExpression requestLine(QStringLiteral("^[A-Za-z]+ \\S+ HTTP/\\d(\\.\\d)?\\s*$"));
    static const QRegularExpression headerLine(QStringLiteral("^[A-Za-z][A-Za-z0-9-]*:[ \\t]"));
    static const QRegularExpression knownHeader(
        QStringLiteral("^(Host|Origin|Referer|User-Agent|Accept[A-Za-z-]*|Content-[A-Za-z-]+|Connection|Cookie|"
                       "Upgrade|Cache-Control|Pragma|Authorization|Transfer-Encoding|Expect|Sec-[A-Za-z-]+|"
                       "X-[A-Za-z-]+|DNT|Priority|Upgrade-Insecure-Requests|Keep-Alive|TE|Te)\\s*:"),
        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(line);
    return requestLine.match(text).hasMatch() || knownHeader.match(text).hasMatch()
        || (headerLine.match(text).hasMatch() && text.section(QLatin1Char(':'), 0, 0).contains(QLatin1Char('-')));
}

} // namespace

struct RemoteServer::Client {
    QTcpSocket* socket = nullptr;
    QByteArray partial;             // the start of a message still arriving
    struct Message {
        QString text;
        qsizetype bytes;            // as it came, for the bound on what waits
    };
    std::deque<Message> queue;      // complete messages waiting to run
    qsizetype queuedBytes = 0;
    std::unique_ptr<ScpiSession> session;
    QTimer idle;
    QString peer;
    bool gone = false;
};

RemoteServer::RemoteServer(RemoteInstrument& instrument, QObject* parent)
    : QObject(parent), instrument_(instrument), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &RemoteServer::AcceptConnections);
    runWait_ = new QTimer(this);
    runWait_->setSingleShot(true);
    runWait_->setInterval(RunWaitPollMs);
    connect(runWait_, &QTimer::timeout, this, &RemoteServer::ScheduleDrain);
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
        if (!access_.Allows(socket->peerAddress())) {
            ++refusedAddresses_;
            const QString reason = QStringLiteral("refused: the address may not connect (allowed: %1; %2 refused so far)")
                                       .arg(access_.Describe())
                                       .arg(refusedAddresses_);
            qCWarning(remoteLog).noquote() << "remote client" << peer << reason;
            emit clientEnded(peer, reason);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (ClientCount() >= limits_.maxClients) {
            const QString reason = QStringLiteral("refused: %1 clients are connected already").arg(limits_.maxClients);
            qCWarning(remoteLog).noquote() << "remote client" << peer << reason;
            emit clientEnded(peer, reason);
            TurnAway(socket, QStringLiteral("-200,\"Execution error;Too many clients: %1 are connected\"\n")
                                 .arg(limits_.maxClients)
                                 .toUtf8());
            continue;
        }
        auto client = std::make_unique<Client>();
        Client* c = client.get();
        c->socket = socket;
        c->peer = peer;
        c->session = std::make_unique<ScpiSession>(instrument_, nextClientId_++);
        socket->setParent(this);
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Qt takes no more from the system than the queue may hold: the rest waits in the
        // system's buffers and the client is slowed down there.
        socket->setReadBufferSize(limits_.maxQueuedBytes);
        // The system's own buffers for the client stay small as well.
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, int(limits_.maxQueuedBytes));
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, int(limits_.maxUnreadBytes));
        c->idle.setSingleShot(true);
        connect(&c->idle, &QTimer::timeout, this, [this, c] { IdleExpired(c); });
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { Receive(c); });
        // Answers taken by the client make room for the next ones.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, c] {
            if (!c->gone && (c->session->Busy() || !c->queue.empty()))
                ScheduleDrain();
        });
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

void RemoteServer::TurnAway(QTcpSocket* socket, const QByteArray& line)
{
    // The error line goes out, what the client sends meanwhile is read and dropped (so
    // that the close is an orderly one, not a reset that could lose the line), and the
    // connection closes soon after.
    if (turnedAway_ >= MaxTurnedAway) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++turnedAway_;
    socket->setParent(this);
    socket->write(line);
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    auto finish = [this, socket] {
        if (socket->property("turnedAwayDone").toBool())
            return;
        socket->setProperty("turnedAwayDone", true);
        --turnedAway_;
        socket->readAll();
        socket->disconnectFromHost();
        socket->deleteLater();
    };
    connect(socket, &QTcpSocket::disconnected, this, finish);
    QTimer::singleShot(TurnAwayMs, socket, finish);
}

void RemoteServer::ArmIdle(Client* client)
{
    if (limits_.idleTimeoutMs > 0)
        client->idle.start(limits_.idleTimeoutMs);
}

void RemoteServer::IdleExpired(Client* client)
{
    const QString time = QString::number(limits_.idleTimeoutMs / 1000.0);
    if (OutputFull(client)) {
        End(client, QStringLiteral("did not read its answers for %1 s").arg(time));
    } else if (client->session->Busy() || !client->queue.empty()) {
        // Its messages wait for the others': the client is not the one that is slow.
        ArmIdle(client);
    } else if (!client->partial.isEmpty()) {
        End(client, QStringLiteral("left a message unfinished for %1 s").arg(time));
    } else {
        End(client, QStringLiteral("silent for %1 s").arg(time));
    }
}

void RemoteServer::Receive(Client* client)
{
    bool queued = false;
    while (!client->gone && client->queuedBytes < limits_.maxQueuedBytes && client->socket->bytesAvailable() > 0) {
        // Asking for more than Qt's buffer holds makes Qt look at the socket again: with a
        // full buffer it has stopped listening to it.
        const QByteArray bytes = client->socket->read(2 * limits_.maxQueuedBytes);
        if (bytes.isEmpty())
            break;
        if (std::any_of(bytes.begin(), bytes.end(), IsBinaryByte)) {
            End(client, QStringLiteral("sent binary data"));
            return;
        }
        // The idle time of an unfinished message counts from its first byte: a client
        // that sends a byte now and then does not keep its place for ever.
        const bool continuesMessage = !client->partial.isEmpty();
        client->partial += bytes;
        qsizetype start = 0;
        for (qsizetype end = client->partial.indexOf('\n'); end >= 0; end = client->partial.indexOf('\n', start)) {
            if (!QueueLine(client, client->partial.mid(start, end - start)))
                return;
            start = end + 1;
            queued = true;
        }
        client->partial.remove(0, start);
        // The part after the last line end is a message still arriving: it must stay within
        // the limit too, or a client could fill the memory with one endless line.
        if (client->partial.size() > limits_.maxMessageBytes) {
            End(client, QStringLiteral("sent a message longer than %1 bytes").arg(limits_.maxMessageBytes));
            return;
        }
        if (start > 0 || !continuesMessage)
            ArmIdle(client);
    }
    if (queued)
        ScheduleDrain();
}

bool RemoteServer::QueueLine(Client* client, QByteArray line)
{
    if (line.size() > limits_.maxMessageBytes) {
        End(client, QStringLiteral("sent a message longer than %1 bytes").arg(limits_.maxMessageBytes));
        return false;
    }
    if (line.endsWith('\r'))
        line.chop(1);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString message = decoder(line);
    if (decoder.hasError()) {
        End(client, QStringLiteral("sent bytes that are not UTF-8 text"));
        return false;
    }
    // A web page can make a browser send a request here; nothing of it may run.
    if (LooksLikeHttp(line)) {
        ++refusedHttp_;
        End(client, QStringLiteral("sent an HTTP request (%1 refused so far)").arg(refusedHttp_));
        return false;
    }
    client->queuedBytes += line.size();
    client->queue.push_back({message, line.size()});
    return true;
}

bool RemoteServer::OutputFull(const Client* client) const
{
    return client->socket->bytesToWrite() > limits_.maxUnreadBytes;
}

void RemoteServer::ScheduleDrain()
{
    if (drainPosted_)
        return;
    drainPosted_ = true;
    QMetaObject::invokeMethod(this, &RemoteServer::Drain, Qt::QueuedConnection);
}

void RemoteServer::Drain()
{
    drainPosted_ = false;
    // A command that waits for the load runs events, and a drain step posted meanwhile
    // comes here: the step that runs goes on once the command is done.
    if (processing_) {
        drainAgain_ = true;
        return;
    }
    processing_ = true;
    drainAgain_ = false;
    bool more = false;
    // One command of each client in turn; the next round is a new event, so that the
    // window (its Local button) and the sockets are served between two commands.
    for (size_t i = 0; i < clients_.size(); ++i) {
        Client* client = clients_[i].get();
        if (client->gone || OutputFull(client))
            continue;
        ScpiSession& session = *client->session;
        if (!session.Busy()) {
            if (client->queue.empty())
                continue;
            client->queuedBytes -= client->queue.front().bytes;
            session.Begin(client->queue.front().text);
            client->queue.pop_front();
        }
        session.Step();
        if (client->gone)
            continue;
        if (!session.Busy()) {
            const QByteArray reply = session.TakeReply();
            if (!reply.isEmpty())
                client->socket->write(reply);
        }
        // Room in the queue again: the bytes Qt holds for it are read now, as no
        // readyRead comes for them.
        Receive(client);
        if (session.WaitingForRun()) {
            if (!runWait_->isActive())
                runWait_->start();
        } else if (!client->gone && (session.Busy() || !client->queue.empty())) {
            more = true;
        }
    }
    processing_ = false;
    RemoveGone();
    if (more || drainAgain_)
        ScheduleDrain();
}

void RemoteServer::End(Client* client, const QString& reason)
{
    if (client->gone)
        return;
    qCWarning(remoteLog).noquote() << "remote client" << client->peer << "ended:" << reason;
    client->gone = true;
    client->idle.stop();
    client->queue.clear();
    client->queuedBytes = 0;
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
