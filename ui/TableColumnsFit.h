#pragma once
// Column widths of a table that may be shown narrower than it was designed for: the
// columns keep their designed widths while the view has room for them, and share the
// view's width in the same proportions where it has not, never narrower than their titles
// (a view too narrow even for the titles scrolls). With `wrapTitles`, titles that do not
// fit on one line break at their blanks onto a second header line, and a column is never
// narrower than the longest word of its title.

#include <QList>

class QTableView;

void FitColumnsToView(QTableView* view, const QList<int>& designedWidths, bool wrapTitles = false);
