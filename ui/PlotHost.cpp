#include "ui/PlotHost.h"

#include <qcustomplot.h>

#include <QResizeEvent>

PlotHost::PlotHost(QWidget* parent)
    : QWidget(parent)
{
    // The canvas paints every pixel of this widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PlotHost::setCanvas(QCustomPlot* canvas)
{
    canvas_ = canvas;
    canvas_->setGeometry(rect());
    setFocusProxy(canvas_);
    updateGeometry();
}

// QCustomPlot keeps its overrides protected; they are reached as QWidget's.
QSize PlotHost::sizeHint() const
{
    return canvas_ ? static_cast<const QWidget*>(canvas_)->sizeHint() : QWidget::sizeHint();
}

QSize PlotHost::minimumSizeHint() const
{
    return canvas_ ? static_cast<const QWidget*>(canvas_)->minimumSizeHint() : QWidget::minimumSizeHint();
}

void PlotHost::resizeEvent(QResizeEvent* event)
{
    if (canvas_)
        canvas_->setGeometry(rect());
    QWidget::resizeEvent(event);
}
