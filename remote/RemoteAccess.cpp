/*
 * Parses the allow list into address/prefix pairs, then checks peers against them and renders them
 * back for display. Parse stops at the first bad entry, so a list is accepted whole or not at all.
 * Stored addresses and peers both pass through Plain, so IPv4-mapped forms match plain IPv4
 * entries.
 */
#include "remote/RemoteAccess.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// An IPv4 client reaching a dual-stack socket shows as ::ffff:a.b.c.d: compared as IPv4.
QHostAddress Plain(const QHostAddress& address)
{
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4) : address;
}

} // namespace

std::optional<RemoteAccess> RemoteAccess::Parse(const QString& text, QString* bad)
{
    RemoteAccess access;
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& entry : text.split(separators, Qt::SkipEmptyParts)) {
        QPair<QHostAddress, int> subnet;
        if (entry.contains(QLatin1Char('/'))) {
            subnet = QHostAddress::parseSubnet(entry);
        } else {
            QHostAddress address;
            if (address.setAddress(entry))
                subnet = {address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        // parseSubnet reports failure as a null address with prefix -1, and a bare address that
        // fails setAddress leaves the pair null, so either test rejects the entry.
        if (subnet.first.isNull() || subnet.second < 0) {
            if (bad)
                *bad = entry;
            return std::nullopt;
        }
        access.subnets_.append({Plain(subnet.first), subnet.second});
    }
    return access;
}

bool RemoteAccess::Allows(const QHostAddress& peer) const
{
    const QHostAddress address = Plain(peer);
    if (subnets_.isEmpty())
        return address.isLoopback();
    for (const auto& subnet : subnets_)
        if (address.isInSubnet(subnet))
            return true;
    return false;
}

QString RemoteAccess::Describe() const
{
    if (subnets_.isEmpty())
        return QStringLiteral("this machine only");
    QStringList entries;
    for (const auto& subnet : subnets_) {
        const int full = subnet.first.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128;
        entries << (subnet.second == full ? subnet.first.toString()
                                          : QStringLiteral("%1/%2").arg(subnet.first.toString()).arg(subnet.second));
    }
    return entries.join(QStringLiteral(", "));
}
