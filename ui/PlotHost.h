#pragma once
// A widget that holds a QCustomPlot covering all of it, so that the plots' own headers
// need not include QCustomPlot's: that header is large and costs every file including it
// seconds of compiling, while most files that use a plot only build, feed or configure
// it. The plot (the canvas) takes the widget's focus and size hints; mouse and menu
// events it leaves alone reach this widget as its parent. Code that reaches into axes and
// graphs includes <qcustomplot.h> and goes through canvas().

#include <QWidget>

class QCustomPlot;

class PlotHost : public QWidget {
public:
    QCustomPlot* canvas() const { return canvas_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit PlotHost(QWidget* parent = nullptr);
    // Takes the plot made with this widget as its parent; called once, by the constructor
    // of the derived class.
    void setCanvas(QCustomPlot* canvas);
    void resizeEvent(QResizeEvent* event) override;

private:
    QCustomPlot* canvas_ = nullptr;
};
