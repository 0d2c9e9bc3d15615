#pragma once
// The plot of the program preview: the program drawn as steps (each value held for its
// delay) with a mark at each step start, with its pop-up menu (auto scale, scroll or
// zoom mouse mode, zoom in and out) and printing onto a printer or a PDF file. The
// drawing is the canvas() of a PlotHost.

#include "program/ProgramPreview.h"
#include "ui/PlotHost.h"

#include <QPointF>
#include <QVector>

class QAction;
class QCPCurve;
class QCPGraph;
class QCPTextElement;
class QMenu;
class QPrinter;

class ProgramPreviewPlot : public PlotHost {
    Q_OBJECT
public:
    explicit ProgramPreviewPlot(QWidget* parent = nullptr);

    // Replaces the points and sets the axes from the data (nothing changes on the axes
    // when there are no points).
    void ShowPreview(const ProgramPreviewData& data);
    // The step starts marked, in time order.
    QVector<QPointF> Points() const;
    // The line on show (the program as steps), in table order.
    QVector<QPointF> Outline() const;

    void SetPlotTitle(const QString& title);
    QString PlotTitle() const;
    void SetCurveLineWidth(int width);
    // Texts of the axes and the menu in the current language.
    void Retranslate();
    // Draws at once instead of at the next turn of the event loop.
    void RedrawNow();

    QMenu* PopupMenuPlotPreview() const { return menu_; }
    QAction* MenuAction(const QString& suffix) const;

    // The pop-up menu's handlers.
    void PopupMenuPlotPreviewZoomToFitClick();
    void PopupMenuPlotPreviewScrollModeClick();
    void PopupMenuPlotPreviewZoomModeClick();
    void PopupMenuPlotPreviewZoomInClick();
    void PopupMenuPlotPreviewZoomOutClick();
    bool InZoomMode() const { return zoomMode_; }

    // Draws the plot onto a printer (a paper printer or a PDF file), filling the page's
    // width. False when the printer cannot be started.
    bool PrintTo(QPrinter& printer);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ApplyMouseMode();

    QCPGraph* graph_ = nullptr;     // the marks at the step starts
    QCPCurve* steps_ = nullptr;     // the steps, drawn in table order
    QCPTextElement* title_ = nullptr;
    QMenu* menu_ = nullptr;
    bool zoomMode_ = false;
};
