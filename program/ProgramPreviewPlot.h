#pragma once
// The plot of the program preview: one channel drawn as a plain line through the step
// starts, with its pop-up menu (auto scale, scroll or zoom mouse mode, zoom in and out)
// and printing onto a printer or a PDF file.

#include "program/ProgramPreview.h"

#include <qcustomplot.h>

class QMenu;
class QPrinter;

class ProgramPreviewPlot : public QCustomPlot {
    Q_OBJECT
public:
    explicit ProgramPreviewPlot(QWidget* parent = nullptr);

    // Replaces the points and sets the axes from the data (nothing changes on the axes
    // when there are no points).
    void ShowPreview(const ProgramPreviewData& data);
    // The points on show, in table order.
    QVector<QPointF> Points() const;

    void SetPlotTitle(const QString& title);
    QString PlotTitle() const;
    void SetCurveLineWidth(int width);
    // Texts of the axes and the menu in the current language.
    void Retranslate();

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

    QCPGraph* graph_ = nullptr;
    QCPTextElement* title_ = nullptr;
    QMenu* menu_ = nullptr;
    bool zoomMode_ = false;
};
