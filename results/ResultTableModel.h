#pragma once
// The grid of a query window as a table model over a ResultQuery: column 0 the running
// number, then DateTimeStr and the kind's columns, the station when the rows come from the
// result server, and last the hidden record number. Row
// texts are fetched from the file a page at a time when the view asks for them, so a
// query of hundreds of thousands of rows shows at once and scrolls without loading them
// all.

#include "results/ResultQuery.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

// The grid's cells of rows first ... first + count - 1 without the hidden column (the
// running number first), straight from the file, as exports and reports use them.
QVector<QStringList> VisibleRowsOf(const ResultQuery& query, int first, int count);

class ResultTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int PageRows = 256;

    // withStation: the rows come from the result server and carry their station.
    ResultTableModel(ResultQuery& query, bool withStation, QObject* parent = nullptr);
    bool WithStation() const { return withStation_; }

    // Call after the query changed (a new Select, Clear, Close): drops cached pages.
    void Reload();
    // The column headers of the grid in the current language (the hidden one empty).
    void SetHeaders(const QStringList& headers);
    int HiddenColumn() const { return columnCount() - 1; }

    // The grid's cells of rows first ... first + count - 1 without the hidden column,
    // as exports and reports use them.
    QVector<QStringList> VisibleRows(int first, int count) const;
    QStringList VisibleHeaders() const;
    // The stored fields (DateTimeStr, columns, Station on the server, AUTOINC) of one row.
    QStringList Fields(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const QVector<QStringList>& Page(int page) const;

    ResultQuery& query_;
    bool withStation_;
    QStringList headers_;
    static constexpr int CachedPages = 64;
    mutable QHash<int, QVector<QStringList>> pages_;
    mutable QList<int> pageOrder_;   // least recently fetched first
};
