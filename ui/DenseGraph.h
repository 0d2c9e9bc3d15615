#pragma once
// A curve of up to a million points that stays fast to draw at any zoom. It keeps the
// minimum and maximum of every block of its values (BlockMinMax), so that splitting the
// visible points into pixel columns costs a few steps per column instead of one per
// point. Where several points share a column, the curve is drawn on the screen as one
// vertical bar per column joined to its neighbours, which lights nearly the same pixels
// as the line through every point; printing, PDF, wide or dashed pens and sparse data take the
// ordinary way, fed with the same per-column figures.
// Points are added and dropped through this class only, so that the summary follows
// the data; a change it did not see is noticed by the count and summarised anew.

#include "ui/BlockMinMax.h"

#include <qcustomplot.h>

class DenseGraph : public QCPGraph {
public:
    DenseGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // Adds a point; a NaN value is an empty point that breaks the line.
    void appendPoint(double key, double value);
    // Drops the oldest `count` points and returns how many went. A key goes whole or
    // not at all: where the point after them shares its key with some of them, fewer
    // go, but never none.
    int dropOldest(int count);
    void clearPoints();

protected:
    void draw(QCPPainter* painter) override;
    void getOptimizedLineData(QVector<QCPGraphData>* lineData, const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;

private:
    bool drawsAsColumns(const QCPPainter* painter) const;
    bool keysMapToColumns() const;
    bool isDense(const QCPGraphDataContainer::const_iterator& begin,
                 const QCPGraphDataContainer::const_iterator& end) const;
    void drawColumns(QCPPainter* painter, const QCPGraphDataContainer::const_iterator& begin,
                     const QCPGraphDataContainer::const_iterator& end);
    const BlockMinMax& summary() const;

    mutable BlockMinMax summary_;
};
