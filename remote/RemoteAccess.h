#pragma once
// Who may connect to the remote port: the `[Remote] Allow=` list of addresses and
// subnets ("192.168.10.0/24, 10.1.2.3, fd00::/8"). An empty list means this machine
// only (the loopback addresses), so a port opened on a lab network still answers no one
// there until the operator names who may use it.

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class RemoteAccess {
public:
    RemoteAccess() = default;

    // The list parsed; nothing (and the bad entry in `bad`) when an entry is neither an
    // address nor a subnet. Entries are separated by commas, semicolons or blanks.
    static std::optional<RemoteAccess> Parse(const QString& text, QString* bad = nullptr);

    bool Allows(const QHostAddress& peer) const;
    bool LoopbackOnly() const { return subnets_.isEmpty(); }
    // The list as the operator reads it: "this machine only" or the entries.
    QString Describe() const;

private:
    QList<QPair<QHostAddress, int>> subnets_;
};
