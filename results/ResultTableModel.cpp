/*
 * Presents a ResultQuery as a Qt table. Column 0 is the 1-based row number and the other columns
 * are the query's fields. Rows are fetched lazily in pages of PageRows, and at most CachedPages
 * pages are kept, the oldest fetched dropped first. Reload empties that cache inside a model
 * reset.
 */
#include "results/ResultTableModel.h"

ResultTableModel::ResultTableModel(ResultQuery& query, bool withStation, QObject* parent)
    : QAbstractTableModel(parent), query_(query), withStation_(withStation)
{
}

void ResultTableModel::Reload()
{
    beginResetModel();
    pages_.clear();
    pageOrder_.clear();
    endResetModel();
}

void ResultTableModel::SetHeaders(const QStringList& headers)
{
    headers_ = headers;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int ResultTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : query_.RowCount();
}

int ResultTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : KindInfo(query_.Kind()).Columns.size() + (withStation_ ? 4 : 3);
}

const QVector<QStringList>& ResultTableModel::Page(int page) const
{
    auto found = pages_.constFind(page);
    if (found != pages_.constEnd())
        return *found;
    // Eviction follows fetch order, not use, so a page read often is still dropped when it is the
    // oldest.
    if (pageOrder_.size() >= CachedPages)
        pages_.remove(pageOrder_.takeFirst());
    pageOrder_.append(page);
    return *pages_.insert(page, query_.FetchRows(page * PageRows, PageRows));
}

QStringList ResultTableModel::Fields(int row) const
{
    if (row < 0 || row >= query_.RowCount())
        return {};
    // Row r lives on page r / PageRows at position r % PageRows. A page shorter than expected
    // gives an empty list, hence empty cells.
    return Page(row / PageRows).value(row % PageRows);
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    // Field columns are shifted by one because column 0 is the row number.
    return Fields(index.row()).value(index.column() - 1);
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return headers_.value(section);
}

QVector<QStringList> VisibleRowsOf(const ResultQuery& query, int first, int count)
{
    QVector<QStringList> rows = query.FetchRows(first, count);
    for (int i = 0; i < rows.size(); ++i) {
        // Each row loses its last field and gains its 1-based number in front, e.g. the first row
        // fetched at 10 gets "11".
        rows[i].removeLast();
        rows[i].prepend(QString::number(first + i + 1));
    }
    return rows;
}

QVector<QStringList> ResultTableModel::VisibleRows(int first, int count) const
{
    // Straight from the file, past the page cache, so a long export does not evict what
    // the grid shows.
    return VisibleRowsOf(query_, first, count);
}

QStringList ResultTableModel::VisibleHeaders() const
{
    QStringList headers;
    for (int c = 0; c < HiddenColumn(); ++c)
        headers << headers_.value(c);
    return headers;
}
