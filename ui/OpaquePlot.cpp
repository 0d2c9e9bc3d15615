#include "ui/OpaquePlot.h"

namespace {
// The paint buffer, filled with the plot's background instead of transparency.
class OpaquePaintBuffer : public QCPPaintBufferPixmap {
public:
    OpaquePaintBuffer(const QSize& size, double devicePixelRatio, const QColor& background)
        : QCPPaintBufferPixmap(size, devicePixelRatio), background_(background)
    {
        clear(background_);
    }
    void clear(const QColor&) override { mBuffer.fill(background_); }

private:
    QColor background_;
};
} // namespace

OpaquePlot::OpaquePlot(const QColor& background, QWidget* parent)
    : QCustomPlot(parent)
{
    setBackground(background);
    if (QCPLayer* overlay = layer(QStringLiteral("overlay")))
        overlay->setMode(QCPLayer::lmLogical);
    // The window need not paint what lies beneath the plot first on every frame.
    setAttribute(Qt::WA_OpaquePaintEvent);
    mPaintBuffers.clear();
    mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
        new OpaquePaintBuffer(viewport().size(), bufferDevicePixelRatio(), background)));
}

void OpaquePlot::paintEvent(QPaintEvent* event)
{
    // The opaque buffer holds the background already; only further (transparent)
    // buffers, if a layer ever asks for one, are blended over it.
    if (mPaintBuffers.isEmpty() || !dynamic_cast<OpaquePaintBuffer*>(mPaintBuffers.first().data())) {
        QCustomPlot::paintEvent(event);
        return;
    }
    QCPPainter painter(this);
    if (!painter.isActive())
        return;
    for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : mPaintBuffers)
        buffer->draw(&painter);
}
