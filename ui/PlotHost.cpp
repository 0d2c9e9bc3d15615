#include "ui/PlotHost.h"

#include <qcustomplot.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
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
    // The canvas covers this widget, so a right click lands on it: its context menu request
    // comes here, where the plot's menu is.
    canvas_->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(canvas_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, canvas_->mapTo(this, pos), canvas_->mapToGlobal(pos));
        QCoreApplication::sendEvent(this, &event);
    });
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
