#pragma once
// The X-Y plot of the I-V curve: one channel (voltage on X, current on Y), a title, and a
// context menu with Auto Scale, Scroll Mode, Zoom Mode, Zoom In and Zoom Out as the
// monitor plots offer them. The drawing is the canvas() of a PlotHost.

#include "ui/PlotHost.h"

#include <QPointF>
#include <QString>
#include <QVector>

class QCPTextElement;
class QMenu;
class QPrinter;

class IVCurvePlot : public PlotHost {
    Q_OBJECT
public:
    enum class MouseMode { Scroll, Zoom };

    explicit IVCurvePlot(QWidget* parent = nullptr);

    // Replaces the channel's points with these (drawn in the given order).
    void SetPoints(const QVector<QPointF>& points);
    int PointCount() const;
    QPointF PointAt(int index) const;
    // X and Y from the points: minimum max(0, smallest − 1), span (largest − smallest) × 1.1 + 2.
    void ScaleToPoints();

    void SetTitles(const QString& title, const QString& xTitle, const QString& yTitle);
    QString PlotTitle() const;
    QString XAxisTitle() const;

    void ZoomToFit();
    void SetMouseMode(MouseMode mode);
    MouseMode CurrentMouseMode() const { return mouseMode_; }
    void ZoomBy(double factor);   // 2: half the span (zoom in), 0.5: twice the span

    // Draws the plot on a printer page (or a PDF file the printer writes).
    bool PrintTo(QPrinter& printer);

    QMenu* ContextMenu() const { return menu_; }
    // Menu texts in the current language.
    void RetranslateMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QCPTextElement* title_ = nullptr;
    QMenu* menu_ = nullptr;
    MouseMode mouseMode_ = MouseMode::Scroll;
};
