/*
 * A plot cursor: straight-line pointers on the plot plus a text readout in the data area. The
 * pointers stand at positions on the position axis, the value axis for DeltaY and the key axis
 * otherwise, taken from the attached channel through access_ when set, else from the plot's main
 * axes. Every setter ends in refresh(), which re-aims the lines and rewrites the readout; showing
 * a hidden cursor first places its pointers at fractions of the visible range. Mouse handling
 * calls pointerAt to find the grabbed pointer, then dragPointerTo.
 */
#include "charts/PlotCursor.h"

#include "charts/PlotChannelAccess.h"

#include <qcustomplot.h>

#include <cmath>

PlotCursor::PlotCursor(QCustomPlot* plot, Kind kind, const QColor& color, int slot, QObject* parent)
    : QObject(parent)
    , plot_(plot)
    , kind_(kind)
    , color_(color)
    , slot_(slot)
{
    const QPen pen(color_, 2);
    for (int i = 0; i < pointerCount(); ++i) {
        line_[i] = new QCPItemStraightLine(plot_);
        line_[i]->setPen(pen);
        line_[i]->setSelectable(false);
        line_[i]->setVisible(false);
    }
    // Axis-rect ratios make 0 to 1 span the data area whatever the axis ranges are.
    label_ = new QCPItemText(plot_);
    label_->position->setType(QCPItemPosition::ptAxisRectRatio);
    placeReadout(Qt::TopRightCorner);
    label_->setTextAlignment(Qt::AlignLeft);
    label_->setColor(color_.lighter(130));
    label_->setBrush(QColor(0, 0, 0, 200));
    label_->setPen(QPen(color_, 1));
    label_->setPadding(QMargins(4, 2, 4, 2));
    label_->setSelectable(false);
    label_->setVisible(false);
}

PlotCursor::~PlotCursor()
{
    // The plot may be gone already (it owns the items and may die first).
}

void PlotCursor::attachToChannel(int channel)
{
    channel_ = channel;
    refresh();
}

void PlotCursor::setPointerFractions(double first, double second)
{
    fraction_[0] = first;
    fraction_[1] = second;
}

int PlotCursor::readoutChannel() const
{
    // AllChannels takes channel 0's axes; the readout still lists every visible channel.
    if (channel_ != AllChannels)
        return channel_;
    return 0;
}

QCPAxis* PlotCursor::positionAxis() const
{
    const int c = readoutChannel();
    if (kind_ == Kind::DeltaY)
        return access_ ? access_->valueAxis(c) : plot_->yAxis;
    return access_ ? access_->keyAxis(c) : plot_->xAxis;
}

QCPAxis* PlotCursor::otherAxis() const
{
    const int c = readoutChannel();
    if (kind_ == Kind::DeltaY)
        return access_ ? access_->keyAxis(c) : plot_->xAxis;
    return access_ ? access_->valueAxis(c) : plot_->yAxis;
}

void PlotCursor::placePointersAgain()
{
    if (!shown_)
        return;
    const QCPRange range = positionAxis()->range();
    // Example: a range of 10 to 20 with fraction 0.3 puts the pointer at 13.
    for (int i = 0; i < pointerCount(); ++i)
        pointer_[i] = range.lower + fraction_[i] * range.size();
    refresh();
}

void PlotCursor::setShown(bool shown)
{
    // Pointers are placed only on the hidden-to-shown change, so showing an already shown cursor
    // keeps dragged positions.
    if (shown && !shown_) {
        const QCPRange range = positionAxis()->range();
        for (int i = 0; i < pointerCount(); ++i)
            pointer_[i] = range.lower + fraction_[i] * range.size();
    }
    shown_ = shown;
    refresh();
}

void PlotCursor::setPointer(int index, double position)
{
    // Out-of-range indices are ignored, without a refresh.
    if (index < 0 || index >= pointerCount())
        return;
    pointer_[index] = position;
    refresh();
}

void PlotCursor::placeReadout(Qt::Corner corner)
{
    const bool right = corner == Qt::TopRightCorner || corner == Qt::BottomRightCorner;
    const bool top = corner == Qt::TopLeftCorner || corner == Qt::TopRightCorner;
    label_->setPositionAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | (top ? Qt::AlignTop : Qt::AlignBottom));
    // Each slot steps 0.09 of the height from the top or bottom edge, so top readouts of slots 0,
    // 1 and 2 start at 0.02, 0.11 and 0.20.
    label_->position->setCoords(right ? 0.99 : 0.01, top ? 0.02 + 0.09 * slot_ : 0.98 - 0.09 * slot_);
}

void PlotCursor::setReadoutCorner(Qt::Corner corner)
{
    placeReadout(corner);
}

void PlotCursor::setDecimals(int keyDecimals, int valueDecimals)
{
    keyDecimals_ = keyDecimals;
    valueDecimals_ = valueDecimals;
    refresh();
}

QString PlotCursor::channelValueText(int channel) const
{
    double px = 0, py = 0;
    // A dash stands for no access, or for no value at the point nearest the first pointer.
    if (!access_ || !access_->pointNear(channel, pointer_[0], &px, &py))
        return QStringLiteral("—");
    return QString::number(py, 'f', valueDecimals_);
}

QString PlotCursor::readout() const
{
    if (!shown_)
        return QString();
    switch (kind_) {
    case Kind::DeltaY:
        // Delta readouts show the absolute distance between the two pointers, with value or key
        // decimals.
        return QStringLiteral("ΔY = %1").arg(std::fabs(pointer_[1] - pointer_[0]), 0, 'f', valueDecimals_);
    case Kind::DeltaX:
        return QStringLiteral("ΔX = %1").arg(std::fabs(pointer_[1] - pointer_[0]), 0, 'f', keyDecimals_);
    case Kind::ValueXY:
        break;
    }
    QStringList lines;
    lines << QStringLiteral("X = %1").arg(pointer_[0], 0, 'f', keyDecimals_);
    if (!access_)
        return lines.join(QLatin1Char('\n'));
    // AllChannels lists visible channels only; a single attached channel is listed even when
    // hidden.
    if (channel_ == AllChannels) {
        for (int c = 0; c < access_->channelCount(); ++c)
            if (access_->channelVisible(c))
                lines << QStringLiteral("%1 = %2").arg(access_->channelTitle(c), channelValueText(c));
    } else {
        lines << QStringLiteral("%1 = %2").arg(access_->channelTitle(channel_), channelValueText(channel_));
    }
    return lines.join(QLatin1Char('\n'));
}

void PlotCursor::refresh()
{
    QCPAxis* along = positionAxis();
    QCPAxis* across = otherAxis();
    for (int i = 0; i < pointerCount(); ++i) {
        QCPItemStraightLine* line = line_[i];
        line->setVisible(shown_);
        if (!shown_)
            continue;
        // Two points one unit apart at the pointer's position define the infinite line: horizontal
        // for DeltaY, vertical otherwise.
        if (kind_ == Kind::DeltaY) {
            line->point1->setAxes(across, along);
            line->point2->setAxes(across, along);
            line->point1->setCoords(0, pointer_[i]);
            line->point2->setCoords(1, pointer_[i]);
        } else {
            line->point1->setAxes(along, across);
            line->point2->setAxes(along, across);
            line->point1->setCoords(pointer_[i], 0);
            line->point2->setCoords(pointer_[i], 1);
        }
    }
    label_->setVisible(shown_);
    if (shown_)
        label_->setText(readout());
}

int PlotCursor::pointerAt(const QPointF& pos, double reachPixels) const
{
    // A press outside the data area, or on a hidden cursor, grabs nothing.
    if (!shown_ || !plot_->axisRect()->rect().contains(pos.toPoint()))
        return -1;
    QCPAxis* along = positionAxis();
    int best = -1;
    double bestDistance = reachPixels;
    for (int i = 0; i < pointerCount(); ++i) {
        const double pixel = along->coordToPixel(pointer_[i]);
        const double distance = std::fabs((kind_ == Kind::DeltaY ? pos.y() : pos.x()) - pixel);
        // Only pointers within reachPixels count; with <= a later pointer at equal distance wins.
        if (distance <= bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

void PlotCursor::dragPointerTo(int index, const QPointF& pos)
{
    QCPAxis* along = positionAxis();
    // The mouse coordinate along the position axis becomes a data position, and setPointer
    // refreshes the cursor.
    setPointer(index, along->pixelToCoord(kind_ == Kind::DeltaY ? pos.y() : pos.x()));
}
