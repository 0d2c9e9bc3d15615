/*
 * Draws each icon of the plot tool strip with QPainter into a transparent 38-pixel square pixmap.
 * The pixmap is returned as a QIcon whose device pixel ratio of 2 makes it 19 logical pixels, the
 * icon size the strip's buttons use. Draw picks the shapes from the PlotToolStrip::Tool value, and
 * the three zoom tools share Magnifier. The cursor icons use the same three colours the strip
 * gives its cursors.
 */
#include "charts/PlotToolIcons.h"

#include "charts/PlotToolStrip.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// 38 = 2 × 19, the buttons' icon size. All coordinates below are in this 38-unit square.
constexpr int kSize = 38;   // drawn at twice the shown size, for sharp edges on any screen

// A lens circle spanning 5 to 25 and a round-capped handle from (23,23) to (33,33), leaving the
// lower right for the handle.
void Magnifier(QPainter& p, const QColor& ink)
{
    p.setPen(QPen(ink, 3.5));
    p.drawEllipse(QRectF(5, 5, 20, 20));
    p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(23, 23), QPointF(33, 33));
}

// Antialiasing is set before any shape, so every tool's edges are smoothed alike.
void Draw(QPainter& p, int tool)
{
    const QColor ink(40, 48, 60);
    const QColor blue(83, 83, 255), orange(255, 117, 51), violet(128, 0, 255);
    p.setRenderHint(QPainter::Antialiasing);
    switch (tool) {
    // Two horizontal lines with a short vertical stroke between them, like the two horizontal
    // pointers of the first cursor, in its colour.
    case PlotToolStrip::CursorY:
        p.setPen(QPen(blue, 3));
        p.drawLine(4, 12, 34, 12);
        p.drawLine(4, 26, 34, 26);
        p.setPen(QPen(ink, 2.5));
        p.drawLine(19, 14, 19, 24);
        break;
    // The same figure turned a quarter: two vertical lines, as the DeltaX cursor draws.
    case PlotToolStrip::CursorX:
        p.setPen(QPen(orange, 3));
        p.drawLine(12, 4, 12, 34);
        p.drawLine(26, 4, 26, 34);
        p.setPen(QPen(ink, 2.5));
        p.drawLine(14, 19, 24, 19);
        break;
    // A crosshair with a filled dot at its centre, for the single-pointer ValueXY cursor.
    case PlotToolStrip::CursorXY:
        p.setPen(QPen(violet, 3));
        p.drawLine(19, 3, 19, 35);
        p.drawLine(3, 19, 35, 19);
        p.setBrush(violet);
        p.drawEllipse(QPointF(19, 19), 4, 4);
        break;
    // The braces give the local arrow array its own scope inside the switch.
    case PlotToolStrip::AxisScroll: {
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(5, 19, 33, 19);
        p.drawLine(19, 5, 19, 33);
        p.setBrush(ink);
        // Four filled triangles at the ends of the cross, one pointing each way.
        const QPolygonF arrows[4] = {{{5, 19}, {11, 14}, {11, 24}}, {{33, 19}, {27, 14}, {27, 24}},
                                     {{19, 5}, {14, 11}, {24, 11}}, {{19, 33}, {14, 27}, {24, 27}}};
        for (const QPolygonF& a : arrows)
            p.drawPolygon(a);
        break;
    }
    // A square with short strokes running out to two opposite corners, each ending in an L that
    // serves as an arrow head.
    case PlotToolStrip::AxisZoom:
        p.setPen(QPen(ink, 3));
        p.drawRect(QRectF(12, 12, 14, 14));
        p.drawLine(4, 4, 11, 11);
        p.drawLine(34, 34, 27, 27);
        p.drawLine(4, 4, 4, 11);
        p.drawLine(4, 4, 11, 4);
        p.drawLine(34, 34, 34, 27);
        p.drawLine(34, 34, 27, 34);
        break;
    // Zoom in and zoom out share the lens and the horizontal bar; only zoom in adds the vertical
    // bar that makes a plus.
    case PlotToolStrip::ZoomIn:
    case PlotToolStrip::ZoomOut:
        Magnifier(p, ink);
        p.setPen(QPen(ink, 3));
        p.drawLine(10, 15, 20, 15);
        if (tool == PlotToolStrip::ZoomIn)
            p.drawLine(15, 10, 15, 20);
        break;
    // The dashed box is drawn first, so the lens lies over it.
    case PlotToolStrip::ZoomBox:
        p.setPen(QPen(ink, 2.5, Qt::DashLine));
        p.drawRect(QRectF(4, 4, 22, 18));
        Magnifier(p, ink);
        break;
    // A frame with a green rising line inside, standing for a curve that fills the view.
    case PlotToolStrip::ZoomToFit:
        p.setPen(QPen(ink, 3));
        p.drawRect(QRectF(4, 4, 30, 30));
        p.setPen(QPen(QColor(0, 140, 60), 3));
        p.drawPolyline(QPolygonF({{7, 28}, {14, 16}, {21, 22}, {31, 9}}));
        break;
    // A filled triangle without an outline, pointing right.
    case PlotToolStrip::Resume: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 140, 60));
        p.drawPolygon(QPolygonF({{9, 5}, {33, 19}, {9, 33}}));
        break;
    }
    case PlotToolStrip::Clear:
        p.setPen(QPen(QColor(200, 40, 40), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(8, 8, 30, 30);
        p.drawLine(30, 8, 8, 30);
        break;
    case PlotToolStrip::Print:
        p.setPen(QPen(ink, 2.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 4, 16, 10));
        p.setBrush(QColor(150, 158, 170));
        p.drawRoundedRect(QRectF(4, 13, 30, 14), 3, 3);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(11, 22, 16, 12));
        break;
    // A framed picture with a green mountain and a yellow sun.
    case PlotToolStrip::SavePictureTool:
        p.setPen(QPen(ink, 2.5));
        p.setBrush(QColor(190, 225, 255));
        p.drawRect(QRectF(4, 7, 30, 24));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 140, 60));
        p.drawPolygon(QPolygonF({{6, 29}, {16, 15}, {23, 24}, {27, 19}, {32, 29}}));
        p.setBrush(QColor(255, 190, 0));
        p.drawEllipse(QPointF(27, 13), 3, 3);
        break;
    case PlotToolStrip::Open:
        p.setPen(QPen(ink, 2.5));
        p.setBrush(QColor(255, 205, 90));
        p.drawPolygon(QPolygonF({{4, 9}, {14, 9}, {17, 12}, {32, 12}, {32, 31}, {4, 31}}));
        p.setBrush(QColor(255, 225, 140));
        p.drawPolygon(QPolygonF({{4, 31}, {10, 17}, {36, 17}, {32, 31}}));
        break;
    case PlotToolStrip::Save:
        p.setPen(QPen(ink, 2.5));
        p.setBrush(QColor(70, 110, 190));
        p.drawRect(QRectF(5, 5, 28, 28));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(10, 5, 18, 11));
        p.setBrush(QColor(220, 225, 235));
        p.drawRect(QRectF(10, 22, 18, 11));
        break;
    // Any other value draws nothing and gives a transparent icon.
    default:
        break;
    }
}

} // namespace

QIcon PlotToolIcon(int tool)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        Draw(p, tool);
    }
    pixmap.setDevicePixelRatio(2.0);
    return QIcon(pixmap);
}
