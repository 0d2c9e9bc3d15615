#pragma once
// A plot whose background is opaque and covers its whole area. It draws every frame into
// one paint buffer filled with that background and copies the finished frame onto the
// widget, instead of clearing transparent buffers, painting the background beneath them
// and blending them over it on every frame (most of the cost of a plot that redraws
// many times a second). The overlay layer, which holds only the selection rectangle,
// is drawn with the rest rather than in a buffer of its own.

#include <qcustomplot.h>

class OpaquePlot : public QCustomPlot {
public:
    explicit OpaquePlot(const QColor& background, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
