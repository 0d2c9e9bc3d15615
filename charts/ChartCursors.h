#pragma once
// The chart's three measuring cursors, hidden at first. Cursor 1 measures a Y
// difference between two horizontal lines on its channel's axis, cursor 2 an X
// difference between two vertical lines, cursor 3 shows the X and Y value of its
// channel at one vertical line. Their lines stand at fractions of the data area (the
// "pointers"), so they stay in view while the chart scrolls; the operator drags a line
// with the mouse.

#include <QColor>
#include <QObject>
#include <QPoint>
#include <array>

class ChartPlot;
class QCPItemStraightLine;
class QCPItemText;
class QCPItemTracer;
class QMouseEvent;

class ChartCursors : public QObject {
    Q_OBJECT
public:
    enum Index { CursorY = 0, CursorX = 1, CursorXY = 2, CursorCount = 3 };

    explicit ChartCursors(ChartPlot& plot);

    void setVisible(int cursor, bool visible);
    bool isVisible(int cursor) const { return cursors_.at(cursor).visible; }
    void attach(int cursor, int channel);
    int channel(int cursor) const { return cursors_.at(cursor).channel; }
    // Pointer positions as fractions of the data area: from the left for vertical
    // lines, from the bottom for horizontal ones.
    void setPointers(int cursor, double first, double second);
    double pointer(int cursor, int which) const;
    // The values under the pointers: X for cursors 2 and 3, Y of the channel for cursor 1.
    double pointerValue(int cursor, int which) const;
    // The text the cursor shows beside its lines.
    QString readout(int cursor) const;
    static QColor Color(int cursor);

    // Moves the items to the pointers and writes the read-outs (before every redraw).
    void refresh();
    bool isDragging() const { return dragCursor_ >= 0; }

private:
    struct Cursor {
        int channel = 0;
        std::array<double, 2> pointers{0.5, 0.6};
        bool visible = false;
        std::array<QCPItemStraightLine*, 2> lines{};
        QCPItemText* label = nullptr;
        QCPItemTracer* tracer = nullptr;
    };
    void mousePressed(QMouseEvent* event);
    void mouseMoved(QMouseEvent* event);
    void mouseReleased(QMouseEvent* event);
    double fractionAt(int cursor, const QPoint& pos) const;

    ChartPlot& plot_;
    std::array<Cursor, CursorCount> cursors_;
    int dragCursor_ = -1;
    int dragPointer_ = 0;
    int savedInteractions_ = 0;
    int savedSelectionMode_ = 0;
};
