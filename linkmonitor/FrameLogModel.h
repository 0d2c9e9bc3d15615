#pragma once
// The frame log of the line as a table: one row per frame (or per request that ended
// without one), newest last, filtered by faults, writes and a search text. The rows live
// in the link's ring (LinkMonitor); the model keeps only their sequence numbers and
// describes a row when a view asks for it, in the language set last. It follows the
// ring when refresh() is called (by the window, a few times a second), not on every
// frame, so an open window costs the link nothing per frame.

#include "link/FrameLog.h"

#include <QAbstractTableModel>
#include <QString>
#include <deque>

class LinkMonitor;

class FrameLogModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Direction, Address, Function, Meaning, Bytes, RoundTrip, Fault, ColumnCount };

    explicit FrameLogModel(const LinkMonitor& monitor, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes in the frames logged since the last call (none while paused) and lets go of
    // rows the ring no longer holds.
    void refresh();
    // While paused the rows shown stay as they are (until the ring drops them).
    void setPaused(bool paused);
    bool paused() const { return paused_; }
    void setFaultsOnly(bool on);
    void setWritesOnly(bool on);
    // Rows whose meaning, bytes or fault contain the text (any case); empty: all.
    void setSearchText(const QString& text);
    void setLanguage(quint8 language);
    quint8 language() const { return language_; }

    // The text of a cell as shown (also what a saved file holds).
    QString cellText(int row, int column) const;
    QString columnTitle(int column) const;
    const FrameRecord& record(int row) const;
    // False for a row whose frame the ring has let go of since the last refresh (its slot
    // may already hold a newer frame).
    bool isRowHeld(int row) const;
    // The sequence number of the frame a row shows (its frame may be gone from the ring
    // until the next refresh).
    quint64 sequenceAt(int row) const { return rows_[size_t(row)]; }
    // The first row showing the frame `seq` or a later one (rowCount() when none does).
    int rowAtOrAfter(quint64 seq) const;

private:
    bool matches(const FrameRecord& record) const;
    void rebuild();

    const LinkMonitor& monitor_;
    std::deque<quint64> rows_;   // sequence numbers of the rows shown, ascending
    quint64 takenUpTo_ = 0;      // frames before this sequence number have been looked at
    bool paused_ = false;
    bool faultsOnly_ = false;
    bool writesOnly_ = false;
    QString search_;
    quint8 language_ = 1;
};
