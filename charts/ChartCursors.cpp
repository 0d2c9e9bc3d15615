/*
 * Builds and drives the three measuring cursors as QCustomPlot items placed in axis-rect ratio
 * coordinates, so each line keeps its place in the data area whatever the axis ranges are. The
 * setters change a cursor's channel, pointers or visibility and then call refresh, which moves
 * lines and labels from the pointers and rewrites each read-out from pointerValue. A left press
 * within GrabDistance of a shown line starts a drag and switches off the plot's own interactions
 * and selection rectangle. Mouse moves then update the dragged pointer, and the release puts the
 * saved plot settings back.
 */
#include "charts/ChartCursors.h"

#include "charts/ChartPlot.h"

#include <cmath>

namespace {
constexpr int GrabDistance = 5;   // pixels from a line that start dragging it
}

ChartCursors::ChartCursors(ChartPlot& plot)
    : plot_(plot)
{
    // Starting pointers, indexed by Index. Cursor 3 uses only its first value for its line; its
    // second value sets the label's height (at 0.7, the label stands 0.3 from the top).
    const std::array<double, 2> pointers[CursorCount] = {{0.5, 0.6}, {0.3, 0.4}, {0.6, 0.7}};
    for (int c = 0; c < CursorCount; ++c) {
        Cursor& cursor = cursors_[c];
        cursor.pointers = pointers[c];
        const QPen pen(Color(c), 2);
        // Every cursor gets two lines, cursor 3 included; its second line is created but kept
        // hidden.
        for (QCPItemStraightLine*& line : cursor.lines) {
            line = new QCPItemStraightLine(&plot_);
            line->setPen(pen);
            line->setClipToAxisRect(true);
            // In axis-rect ratio coordinates (0,0) is the top-left and (1,1) the bottom-right of
            // the data area, which is why refresh turns a from-the-bottom fraction f into 1 - f.
            for (QCPItemPosition* end : {line->point1, line->point2}) {
                end->setType(QCPItemPosition::ptAxisRectRatio);
                end->setAxisRect(plot_.axisRect());
            }
        }
        cursor.label = new QCPItemText(&plot_);
        cursor.label->position->setType(QCPItemPosition::ptAxisRectRatio);
        cursor.label->position->setAxisRect(plot_.axisRect());
        cursor.label->setColor(Qt::white);
        cursor.label->setBrush(QColor(0, 0, 0, 200));
        cursor.label->setPen(pen);
        cursor.label->setPadding(QMargins(4, 2, 4, 2));
        // The label hangs from its bottom-left corner, so it sits above and to the right of the
        // point refresh gives it.
        cursor.label->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
        cursor.label->setClipToAxisRect(true);
    }
    // Cursor 3 has one line and marks its channel's point on it.
    cursors_[CursorXY].lines[1]->setVisible(false);
    // Only cursor 3 gets a tracer; the others keep a null tracer, which setVisible and refresh
    // test before use.
    cursors_[CursorXY].tracer = new QCPItemTracer(&plot_);
    cursors_[CursorXY].tracer->setStyle(QCPItemTracer::tsCircle);
    cursors_[CursorXY].tracer->setSize(9);
    cursors_[CursorXY].tracer->setPen(QPen(Color(CursorXY), 2));

    connect(&plot_, &QCustomPlot::mousePress, this, &ChartCursors::mousePressed);
    connect(&plot_, &QCustomPlot::mouseMove, this, &ChartCursors::mouseMoved);
    connect(&plot_, &QCustomPlot::mouseRelease, this, &ChartCursors::mouseReleased);
    // Each call also runs refresh and queues a replot; with every cursor hidden, refresh moves
    // nothing.
    for (int c = 0; c < CursorCount; ++c)
        setVisible(c, false);
}

// Cursor 1 and cursor 2 have their own colours; cursor 3 and any other index share the default.
QColor ChartCursors::Color(int cursor)
{
    switch (cursor) {
    case CursorY: return QColor(83, 83, 255);
    case CursorX: return QColor(255, 117, 51);
    default: return QColor(128, 0, 255);
    }
}

void ChartCursors::setVisible(int cursor, bool visible)
{
    // at() throws std::out_of_range for an index outside 0..2.
    Cursor& c = cursors_.at(cursor);
    c.visible = visible;
    c.lines[0]->setVisible(visible);
    // Cursor 3's second line stays hidden even when the cursor is shown.
    c.lines[1]->setVisible(visible && cursor != CursorXY);
    c.label->setVisible(visible);
    if (c.tracer)
        c.tracer->setVisible(visible);
    refresh();
    plot_.replot(QCustomPlot::rpQueuedReplot);
}

void ChartCursors::attach(int cursor, int channel)
{
    // An out-of-range channel is ignored, and the cursor keeps its previous channel.
    if (channel < 0 || channel >= ChartPlot::ChannelCount)
        return;
    cursors_.at(cursor).channel = channel;
    refresh();
}

void ChartCursors::setPointers(int cursor, double first, double second)
{
    // Both pointers are clamped to 0..1 so the lines stay inside the data area; their order is not
    // enforced, which is why the read-outs use abs and the label uses max.
    cursors_.at(cursor).pointers = {std::clamp(first, 0.0, 1.0), std::clamp(second, 0.0, 1.0)};
    refresh();
}

double ChartCursors::pointer(int cursor, int which) const
{
    return cursors_.at(cursor).pointers.at(which);
}

double ChartCursors::pointerValue(int cursor, int which) const
{
    const double f = pointer(cursor, which);
    // Cursor 1 maps through its channel's value axis, the others through the shared X axis.
    // Example: X range 100..200 with f = 0.25 gives 125.
    const QCPRange range = cursor == CursorY ? plot_.valueAxis(channel(cursor))->range() : plot_.xAxis->range();
    return range.lower + f * range.size();
}

QString ChartCursors::readout(int cursor) const
{
    const int ch = channel(cursor);
    // Current values get 5 decimals and the other channels 4; X values use TimeDecimals (3).
    const int valueDecimals = ChartPlot::ValueDecimals(ch);
    switch (cursor) {
    case CursorY:
        return QStringLiteral("%1  ΔY = %2").arg(plot_.channelTitle(ch),
            QString::number(std::abs(pointerValue(cursor, 1) - pointerValue(cursor, 0)), 'f', valueDecimals));
    case CursorX:
        return QStringLiteral("ΔX = %1").arg(
            QString::number(std::abs(pointerValue(cursor, 1) - pointerValue(cursor, 0)), 'f', ChartPlot::TimeDecimals));
    default: {
        const double x = pointerValue(cursor, 0);
        // When the channel gives no finite value at x, the Y part of the read-out shows "--".
        const double y = plot_.valueAt(ch, x);
        return QStringLiteral("%1  X = %2  Y = %3").arg(plot_.channelTitle(ch),
            QString::number(x, 'f', ChartPlot::TimeDecimals),
            std::isfinite(y) ? QString::number(y, 'f', valueDecimals) : QStringLiteral("--"));
    }
    }
}

// Hidden cursors are skipped; setVisible runs refresh again when one is shown, so it starts up to
// date.
void ChartCursors::refresh()
{
    for (int c = 0; c < CursorCount; ++c) {
        Cursor& cursor = cursors_[c];
        if (!cursor.visible)
            continue;
        for (int i = 0; i < 2; ++i) {
            const double f = cursor.pointers[i];
            if (c == CursorY) {
                cursor.lines[i]->point1->setCoords(0, 1 - f);
                cursor.lines[i]->point2->setCoords(1, 1 - f);
            } else {
                cursor.lines[i]->point1->setCoords(f, 0);
                cursor.lines[i]->point2->setCoords(f, 1);
            }
        }
        // The read-out stands beside the second pointer (cursor 3: beside its line).
        if (c == CursorY)
            cursor.label->position->setCoords(0.55, 1 - std::max(cursor.pointers[0], cursor.pointers[1]) - 0.005);
        else if (c == CursorX)
            cursor.label->position->setCoords(std::max(cursor.pointers[0], cursor.pointers[1]) + 0.005, 0.97);
        else
            cursor.label->position->setCoords(cursor.pointers[0] + 0.005, 1 - cursor.pointers[1]);
        // The read-out is rewritten on every refresh, so the values follow scrolling and zooming
        // even while the lines stay put.
        cursor.label->setText(readout(c));
        if (cursor.tracer) {
            const double x = pointerValue(c, 0);
            const double y = plot_.valueAt(cursor.channel, x);
            // The tracer uses plot coordinates, and its axes are set again on every refresh
            // because attach can move the cursor to another channel's axis.
            cursor.tracer->position->setAxes(plot_.xAxis, plot_.valueAxis(cursor.channel));
            // Without a finite value, the tracer is placed 1e9 below the axis's lower bound, far
            // outside the visible range.
            cursor.tracer->position->setCoords(x, std::isfinite(y) ? y : plot_.valueAxis(cursor.channel)->range().lower - 1e9);
        }
    }
}

// Converts a mouse position back to a pointer fraction, the inverse of the pixel mapping in
// mousePressed; a zero-size data area yields 0. Example: area left 50, width 400, x 150 gives
// 0.25.
double ChartCursors::fractionAt(int cursor, const QPoint& pos) const
{
    const QRect area = plot_.axisRect()->rect();
    if (cursor == CursorY)
        return area.height() > 0 ? double(area.bottom() - pos.y()) / area.height() : 0;
    return area.width() > 0 ? double(pos.x() - area.left()) / area.width() : 0;
}

void ChartCursors::mousePressed(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QRect area = plot_.axisRect()->rect();
    const QPoint pos = event->position().toPoint();
    // The first line found within reach wins, taken in cursor order and then pointer order, so
    // where lines overlap cursor 1 is grabbed first.
    for (int c = 0; c < CursorCount; ++c) {
        if (!cursors_[c].visible)
            continue;
        // Only cursor 3's first pointer can be grabbed, because its second line is never shown.
        for (int i = 0; i < (c == CursorXY ? 1 : 2); ++i) {
            const double f = cursors_[c].pointers[i];
            // Example: f = 0.25 in an area with left edge 50 and width 400 puts the line at pixel
            // 150.
            const int linePixel = c == CursorY ? area.bottom() - int(std::lround(f * area.height()))
                                               : area.left() + int(std::lround(f * area.width()));
            const int distance = c == CursorY ? std::abs(pos.y() - linePixel) : std::abs(pos.x() - linePixel);
            if (distance <= GrabDistance) {
                dragCursor_ = c;
                dragPointer_ = i;
                // The plot's interactions and selection mode are saved and then turned off, so
                // this press does not also pan, zoom or draw a selection rectangle; mouseReleased
                // restores them.
                savedInteractions_ = int(plot_.interactions());
                savedSelectionMode_ = int(plot_.selectionRectMode());
                plot_.setInteractions(QCP::Interactions());
                plot_.setSelectionRectMode(QCP::srmNone);
                return;
            }
        }
    }
}

void ChartCursors::mouseMoved(QMouseEvent* event)
{
    // Moves are ignored unless a drag is in progress.
    if (dragCursor_ < 0)
        return;
    Cursor& cursor = cursors_[dragCursor_];
    // Clamping stops the line at the edge when the mouse leaves the data area.
    cursor.pointers[dragPointer_] = std::clamp(fractionAt(dragCursor_, event->position().toPoint()), 0.0, 1.0);
    refresh();
    plot_.replot(QCustomPlot::rpQueuedReplot);
}

void ChartCursors::mouseReleased(QMouseEvent*)
{
    if (dragCursor_ < 0)
        return;
    // A release of any button ends the drag, not only the left one.
    dragCursor_ = -1;
    plot_.setInteractions(QCP::Interactions(savedInteractions_));
    plot_.setSelectionRectMode(QCP::SelectionRectMode(savedSelectionMode_));
}
