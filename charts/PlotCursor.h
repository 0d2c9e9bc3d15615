#pragma once
// A measuring cursor drawn on a QCustomPlot: two horizontal pointers that measure a Y
// difference (DeltaY), two vertical pointers that measure an X difference (DeltaX), or one
// vertical pointer that shows the X and Y of the attached channel's nearest point
// (ValueXY). The pointers can be dragged with the mouse (the tool strip passes the mouse
// events on); a read-out in the cursor's colour stands in the upper right of the data
// area.
//
// Usage (the tool strip owns three of these; a window reaches them by strip->cursor(i)):
//     cursor->attachToChannel(1);      // or attachToAllChannels() for an X-Y cursor
//     cursor->setPointerFractions(0.5, 0.6);
//     cursor->setShown(true);
//     cursor->readout();               // "ΔY = 1.2000" and the like

#include <QColor>
#include <QObject>
#include <QString>

class QCustomPlot;
class QCPAxis;
class QCPItemStraightLine;
class QCPItemText;
class PlotChannelAccess;

class PlotCursor : public QObject {
    Q_OBJECT
public:
    enum class Kind { DeltaY, DeltaX, ValueXY };
    static constexpr int AllChannels = -1;

    PlotCursor(QCustomPlot* plot, Kind kind, const QColor& color, int slot, QObject* parent = nullptr);
    ~PlotCursor() override;

    Kind kind() const { return kind_; }
    QColor color() const { return color_; }
    void setChannelAccess(const PlotChannelAccess* access) { access_ = access; }

    void attachToChannel(int channel);
    void attachToAllChannels() { attachToChannel(AllChannels); }
    int channel() const { return channel_; }

    // Where the pointers go when the cursor is shown: fractions of the data area, from the
    // left (DeltaX, ValueXY) or from the bottom (DeltaY).
    void setPointerFractions(double first, double second);
    void setShown(bool shown);
    bool isShown() const { return shown_; }
    // Puts the pointers of a shown cursor back at their fractions of the axis range as it
    // is now (after the data was cleared, so no read-out tells of points that are gone).
    void placePointersAgain();

    // Pointer positions in plot coordinates (X for DeltaX and ValueXY, Y for DeltaY).
    double pointer(int index) const { return pointer_[index]; }
    void setPointer(int index, double position);

    void setDecimals(int keyDecimals, int valueDecimals);
    // The corner of the data area the read-out stands in (default: top right); the three
    // cursors' read-outs stack from that corner.
    void setReadoutCorner(Qt::Corner corner);
    // The read-out as shown (empty while hidden).
    QString readout() const;
    // Recomputes the read-out and the drawn pointers (after data or axes changed).
    void refresh();

    // Mouse handling, in widget pixels: whether a pointer lies within reach of pos.
    int pointerAt(const QPointF& pos, double reachPixels = 6) const;
    void dragPointerTo(int index, const QPointF& pos);

private:
    void placeReadout(Qt::Corner corner);
    QCPAxis* positionAxis() const;
    QCPAxis* otherAxis() const;
    int pointerCount() const { return kind_ == Kind::ValueXY ? 1 : 2; }
    int readoutChannel() const;
    QString channelValueText(int channel) const;

    QCustomPlot* plot_;
    Kind kind_;
    QColor color_;
    int slot_;
    const PlotChannelAccess* access_ = nullptr;
    int channel_ = 0;
    bool shown_ = false;
    double fraction_[2] = {0.5, 0.6};
    double pointer_[2] = {0, 0};
    int keyDecimals_ = 5;
    int valueDecimals_ = 4;
    QCPItemStraightLine* line_[2] = {nullptr, nullptr};
    QCPItemText* label_ = nullptr;
};
