#pragma once
// Fewer ticks on a short vertical axis, so that its labels stay apart: the number of
// ticks the axis aims at follows its length, about one label per two label heights,
// and never more than the library's usual five. A plot in a small window thus shows
// "0 5 10" instead of six labels on top of each other; at ordinary sizes nothing
// changes.

class QCustomPlot;

void KeepTickLabelsApart(QCustomPlot* plot);
