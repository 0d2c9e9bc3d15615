/*
 * Presents the link's frame ring as a filtered table that stores only sequence numbers. refresh()
 * first drops the leading rows whose numbers fell below the ring's first one. Unless paused, it
 * then scans from takenUpTo_ to the ring's end and appends the frames that match. rebuild()
 * rescans the held frames up to takenUpTo_ after a filter, search or language change. Cell texts
 * are built on demand from the record in the ring, so a row must pass isRowHeld before its record
 * is read.
 */
#include "linkmonitor/FrameLogModel.h"

#include "link/FrameDescriber.h"
#include "link/LinkMonitor.h"
#include "link/LinkTexts.h"

#include <QBrush>
#include <QColor>
#include <QDateTime>
#include <algorithm>

namespace {
bool IsWrite(const QByteArray& request)
{
    // The second byte is the function code. Only 0x05 and 0x10 count as writes, and a request
    // shorter than two bytes never does.
    return request.size() > 1 && (quint8(request[1]) == 0x05 || quint8(request[1]) == 0x10);
}

// A row without a frame of its own is shown with the request it belongs to.
const QByteArray& AddressedBytes(const FrameRecord& record)
{
    return record.bytes.isEmpty() ? record.request : record.bytes;
}

QString HexBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}
} // namespace

FrameLogModel::FrameLogModel(const LinkMonitor& monitor, QObject* parent)
    : QAbstractTableModel(parent), monitor_(monitor)
{
    // Starting at the ring's first held frame makes the first refresh take in everything the ring
    // holds.
    takenUpTo_ = monitor_.frames().firstSeq();
    refresh();
}

int FrameLogModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int FrameLogModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

const FrameRecord& FrameLogModel::record(int row) const
{
    return monitor_.frames().at(rows_[size_t(row)]);
}

bool FrameLogModel::isRowHeld(int row) const
{
    // A row is held while its sequence number is still at or past the ring's first one; a row
    // index out of range is never held.
    return row >= 0 && row < int(rows_.size()) && rows_[size_t(row)] >= monitor_.frames().firstSeq();
}

QString FrameLogModel::cellText(int row, int column) const
{
    const FrameRecord& r = record(row);
    const QByteArray& addressed = AddressedBytes(r);
    switch (column) {
    case Time:
        // Wall-clock time with milliseconds, to set beside the notes of the bench.
        return QDateTime::fromMSecsSinceEpoch(monitor_.wallClockMsAt(r.timeMs)).toString(QStringLiteral("HH:mm:ss.zzz"));
    case Direction:
        switch (r.direction) {
        case FrameDirection::Sent: return InLanguage(language_, "发送", "TX");
        case FrameDirection::Received: return InLanguage(language_, "接收", "RX");
        case FrameDirection::None: return QStringLiteral("-");
        }
        return QString();
    case Address:
        // Address and function come from the frame, or from the request for a row without a frame.
        // A first byte of 17 shows as "17", and a second byte of 16 as "0x10".
        return addressed.isEmpty() ? QString() : QString::number(quint8(addressed[0]));
    case Function:
        return addressed.size() < 2
                   ? QString()
                   : QStringLiteral("0x") + QString::number(quint8(addressed[1]), 16).rightJustified(2, '0').toUpper();
    case Meaning: {
        // A received frame is described as a reply unless its CRC failed. In that case, as for
        // sent frames and rows without a frame, the request is described instead.
        QString text = r.direction == FrameDirection::Received && r.fault != FrameFault::CrcError
                           ? DescribeReply(r.bytes, r.request, language_)
                           : DescribeRequest(r.request, language_);
        if (r.retry)
            text += InLanguage(language_, "（重试）", " (retry)");
        return text;
    }
    case Bytes:
        return HexBytes(r.bytes);
    case RoundTrip:
        // A negative round trip means none was measured and shows blank; otherwise two decimals
        // are shown, so 12.5 gives "12.50".
        return r.rttMs < 0 ? QString() : QString::number(double(r.rttMs), 'f', 2);
    case Fault:
        return FaultText(r.fault, r.bytes, language_);
    default:
        return QString();
    }
}

QVariant FrameLogModel::data(const QModelIndex& index, int role) const
{
    // A row whose frame the ring has let go of since the last refresh shows nothing.
    if (!index.isValid() || !isRowHeld(index.row()))
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    // Any row with a fault is drawn in dark red, in every column.
    if (role == Qt::ForegroundRole && record(index.row()).fault != FrameFault::None)
        return QBrush(QColor(0xB0, 0x00, 0x00));
    if (role == Qt::TextAlignmentRole) {
        const int column = index.column();
        if (column == Time || column == Address || column == RoundTrip)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return {};
}

QString FrameLogModel::columnTitle(int column) const
{
    switch (column) {
    case Time: return InLanguage(language_, "时间", "Time");
    case Direction: return InLanguage(language_, "方向", "Dir.");
    case Address: return InLanguage(language_, "地址", "Address");
    case Function: return InLanguage(language_, "功能码", "Function");
    case Meaning: return InLanguage(language_, "含义", "Meaning");
    case Bytes: return InLanguage(language_, "字节 (十六进制)", "Bytes (hex)");
    case RoundTrip: return InLanguage(language_, "往返时间 (ms)", "Round trip (ms)");
    case Fault: return InLanguage(language_, "故障", "Fault");
    default: return QString();
    }
}

QVariant FrameLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return columnTitle(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool FrameLogModel::matches(const FrameRecord& r) const
{
    if (faultsOnly_ && r.fault == FrameFault::None)
        return false;
    if (writesOnly_ && !IsWrite(r.request))
        return false;
    if (search_.isEmpty())
        return true;
    // Matches against the same meaning, hex bytes and fault text the cells show, in the current
    // language, but without the retry suffix. The hex is upper case with spaces and the match
    // ignores case, so "0a 03" finds "0A 03".
    const QString meaning = r.direction == FrameDirection::Received && r.fault != FrameFault::CrcError
                                ? DescribeReply(r.bytes, r.request, language_)
                                : DescribeRequest(r.request, language_);
    return meaning.contains(search_, Qt::CaseInsensitive) || HexBytes(r.bytes).contains(search_, Qt::CaseInsensitive)
           || FaultText(r.fault, r.bytes, language_).contains(search_, Qt::CaseInsensitive);
}

int FrameLogModel::rowAtOrAfter(quint64 seq) const
{
    // This binary search relies on rows_ staying ascending.
    return int(std::lower_bound(rows_.begin(), rows_.end(), seq) - rows_.begin());
}

void FrameLogModel::refresh()
{
    const FrameLog& log = monitor_.frames();
    // Rows the ring has let go of (it is full, or it was cleared) leave the view first.
    size_t gone = 0;
    // Because rows_ is ascending, the frames the ring let go of always form a leading run.
    while (gone < rows_.size() && rows_[gone] < log.firstSeq())
        ++gone;
    if (gone > 0) {
        beginRemoveRows(QModelIndex(), 0, int(gone) - 1);
        rows_.erase(rows_.begin(), rows_.begin() + qsizetype(gone));
        endRemoveRows();
    }
    // While paused, nothing new is taken and takenUpTo_ stays put, so resuming takes in the frames
    // logged in the meantime.
    if (paused_)
        return;
    std::vector<quint64> fresh;
    // Frames the ring dropped in the meantime are skipped. With takenUpTo_ at 100 and the ring now
    // holding 150 to 299, the scan covers 150 to 299.
    for (quint64 seq = std::max(takenUpTo_, log.firstSeq()); seq < log.endSeq(); ++seq) {
        if (matches(log.at(seq)))
            fresh.push_back(seq);
    }
    takenUpTo_ = log.endSeq();
    if (fresh.empty())
        return;
    const int first = int(rows_.size());
    beginInsertRows(QModelIndex(), first, first + int(fresh.size()) - 1);
    rows_.insert(rows_.end(), fresh.begin(), fresh.end());
    endInsertRows();
}

void FrameLogModel::rebuild()
{
    const FrameLog& log = monitor_.frames();
    beginResetModel();
    rows_.clear();
    // Only frames already looked at are rescanned. Later ones are left for refresh, so none is
    // taken twice.
    for (quint64 seq = log.firstSeq(); seq < std::min(takenUpTo_, log.endSeq()); ++seq) {
        if (matches(log.at(seq)))
            rows_.push_back(seq);
    }
    endResetModel();
}

void FrameLogModel::setPaused(bool paused)
{
    paused_ = paused;
    // Resuming takes in the backlog at once instead of waiting for the window's next tick.
    if (!paused_)
        refresh();
}

void FrameLogModel::setFaultsOnly(bool on)
{
    if (faultsOnly_ == on)
        return;
    faultsOnly_ = on;
    rebuild();
}

void FrameLogModel::setWritesOnly(bool on)
{
    if (writesOnly_ == on)
        return;
    writesOnly_ = on;
    rebuild();
}

void FrameLogModel::setSearchText(const QString& text)
{
    // The text is trimmed first, so " abc " and "abc" are the same search and cause no rebuild.
    const QString trimmed = text.trimmed();
    if (trimmed == search_)
        return;
    search_ = trimmed;
    rebuild();
}

void FrameLogModel::setLanguage(quint8 language)
{
    if (language == language_)
        return;
    language_ = language;
    // A search matches the texts of the language shown.
    if (!search_.isEmpty())
        rebuild();
    else if (!rows_.empty())
        emit dataChanged(index(0, 0), index(int(rows_.size()) - 1, ColumnCount - 1));
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}
