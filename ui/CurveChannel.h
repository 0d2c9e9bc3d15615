#pragma once
// One channel of a live plot: its points and gaps in a ring of at most `capacity`
// points, with running figures (last, minimum, maximum, mean of the finite values since
// the last clear). The points live in one DenseGraph that breaks its line at gaps, so a
// channel whose readings alternate between numbers and gaps stays one graph, and its
// memory and drawing time follow the points kept, however many gaps there are.
//
// A channel holds more than one graph only where points are deliberately drawn apart
// (startBlock: a file opened into a plot that already shows live data). The oldest
// points go first when the ring is full, across blocks; a block left empty goes with
// them. The plot owns the graphs; the channel only adds and removes them.

#include "ui/DenseGraph.h"

#include <QPen>
#include <QString>
#include <QVector>
#include <deque>

class QCustomPlot;

class CurveChannel {
public:
    static constexpr int DefaultCapacity = 1'000'000;

    struct Stats {
        qint64 count = 0;   // finite values since the last clear
        double last = 0;
        double min = 0;
        double max = 0;
        double mean = 0;
        double largestKey = 0;   // the largest key of a finite value
    };

    CurveChannel(QCPAxis* keyAxis, QCPAxis* valueAxis, int capacity = DefaultCapacity);
    CurveChannel(const CurveChannel&) = delete;
    CurveChannel& operator=(const CurveChannel&) = delete;

    // Adds a point; anything that is not a finite number is a gap that breaks the line.
    void append(double key, double value);
    void appendGap(double key);
    // The next point starts a graph of its own, drawn after those the channel holds.
    void startBlock();
    // Deletes every point and block and resets the figures.
    void clear();

    int pointCount() const { return points_; }
    int capacity() const { return capacity_; }
    // Graphs the channel draws with (one unless blocks were started).
    int graphCount() const { return int(blocks_.size()); }
    // Line segments the channel is drawn in: one per block, and one more after each gap
    // that a point follows. Counts through the points: for checks.
    int segmentCount() const;
    const Stats& stats() const { return stats_; }
    // Every point, block by block, gaps included (a copy: for saving and checks).
    QVector<QCPGraphData> points() const;
    // The point whose key is nearest to key; false when there is none or it is a gap.
    bool pointNear(double key, double* px, double* py) const;
    // The keys held (finite values only); false when there are none.
    bool keyRange(QCPRange* range) const;
    bool ownsGraph(const QCPAbstractPlottable* plottable) const;
    DenseGraph* firstGraph() const { return blocks_.front(); }

    void setPen(const QPen& pen);
    QPen pen() const { return pen_; }
    void setName(const QString& name);
    QString name() const { return name_; }
    void setVisible(bool visible);
    bool isVisible() const { return visible_; }

private:
    DenseGraph* addBlock();
    void removeBlock(DenseGraph* graph);
    void dropOldest();

    QCPAxis* keyAxis_;
    QCPAxis* valueAxis_;
    int capacity_;
    std::deque<DenseGraph*> blocks_;   // drawing order; never empty
    bool startBlock_ = false;
    int points_ = 0;
    Stats stats_;
    double sum_ = 0;
    QPen pen_;
    QString name_;
    bool visible_ = true;
};
