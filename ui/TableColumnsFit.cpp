/*
 * Sets a table view's column widths from designed widths so that they fit the viewport. Each
 * column's floor is its header title's width plus 10. If titles may wrap and the floors don't fit,
 * the header switches to two centred lines and each floor shrinks to the title's longest word.
 * Designed widths wider than the room are scaled down only when the floors fit; otherwise the
 * designed widths stay, though never below the floors.
 */
#include "ui/TableColumnsFit.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace {
// The widest word of a title.
int LongestWordWidth(const QFontMetrics& metrics, const QString& title)
{
    int widest = 0;
    for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    return widest;
}
} // namespace

void FitColumnsToView(QTableView* view, const QList<int>& designedWidths, bool wrapTitles)
{
    QAbstractItemModel* model = view->model();
    if (!model)
        return;
    // Columns beyond either the designed list or the model are left untouched.
    const int columns = std::min(int(designedWidths.size()), model->columnCount());
    // The narrowest each column may get: its title with the header's margins.
    const QFontMetrics metrics(view->horizontalHeader()->font());
    QList<int> floors;
    int designed = 0;
    int floorsTotal = 0;
    for (int column = 0; column < columns; ++column) {
        floors.append(metrics.horizontalAdvance(model->headerData(column, Qt::Horizontal).toString()) + 10);
        designed += designedWidths[column];
        floorsTotal += floors.last();
    }
    const int room = view->viewport()->width();
    QHeaderView* header = view->horizontalHeader();
    const bool twoLines = wrapTitles && floorsTotal > room;
    if (twoLines) {
        floorsTotal = 0;
        for (int column = 0; column < columns; ++column) {
            floors[column] = LongestWordWidth(metrics, model->headerData(column, Qt::Horizontal).toString()) + 10;
            floorsTotal += floors[column];
        }
    }
    if (wrapTitles) {
        header->setDefaultAlignment(twoLines ? Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap) : Qt::Alignment(Qt::AlignCenter));
        // The height is two lines plus 8 for margins; 0 lifts the minimum again once the titles
        // fit on one line.
        header->setMinimumHeight(twoLines ? 2 * metrics.lineSpacing() + 8 : 0);
    }
    QList<int> widths = designedWidths.mid(0, columns);
    if (designed > room && floorsTotal <= room) {
        // Shrink in proportion; a column that would get narrower than its title keeps
        // its title's width and the others share what is left.
        QList<bool> atFloor(columns, false);
        // Pinning a column changes the share left for the others, so passes repeat until no new
        // column falls below its floor. Columns are never unpinned, so there are at most columns+1
        // passes.
        for (bool changed = true; changed;) {
            changed = false;
            int left = room;
            int sharing = 0;
            for (int column = 0; column < columns; ++column) {
                if (atFloor[column])
                    left -= floors[column];
                else
                    sharing += designedWidths[column];
            }
            for (int column = 0; column < columns; ++column) {
                if (atFloor[column])
                    continue;
                // For example, with room 300, designed widths 200 and 200 and floors 50 and 180,
                // the first pass gives 150 each and pins the second column. The next pass gives
                // the first column 200*120/200 = 120.
                widths[column] = designedWidths[column] * left / std::max(1, sharing);
                if (widths[column] < floors[column]) {
                    atFloor[column] = true;
                    changed = true;
                }
            }
        }
        for (int column = 0; column < columns; ++column)
            if (atFloor[column])
                widths[column] = floors[column];
    }
    for (int column = 0; column < columns; ++column)
        view->setColumnWidth(column, std::max(floors[column], widths[column]));
}
