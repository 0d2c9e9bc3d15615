/*
 * Builds a QCustomPlot canvas with a title row, a step curve and a scatter graph of step starts,
 * then a pop-up menu whose actions are found again by object name. ShowPreview copies a
 * ProgramPreviewData into both plottables and frames the axes, and Points and Outline read them
 * back. The menu handlers and ApplyMouseMode share zoomMode_ to switch mouse behaviour and keep
 * the two mode items checked to match. PrintTo renders the same canvas onto a printer, scaled to
 * fit the page.
 */
#include "program/ProgramPreviewPlot.h"

#include "ui/TickLabelSpacing.h"

#include <qcustomplot.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPrinter>

namespace {
constexpr double ZoomFactor = 2.0;
// Each suffix is appended to "PopupMenuPlotPreview" to name one action, in this menu order;
// MenuAction finds actions by these names.
const char* const MenuSuffixes[] = {"ZoomToFit", "ScrollMode", "ZoomMode", "ZoomIn", "ZoomOut"};
} // namespace

ProgramPreviewPlot::ProgramPreviewPlot(QWidget* parent)
    : PlotHost(parent)
{
    // The canvas must be set before canvas() is used below.
    setCanvas(new QCustomPlot(this));
    QCustomPlot* const plot = canvas();
    setObjectName(QStringLiteral("iPlotProgramPreview"));
    setAccessibleName(QStringLiteral("iPlotProgramPreview"));
    KeepTickLabelsApart(plot);
    // The new row 0 sits above the axis rect, so the title added into it is drawn above the plot.
    plot->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot, QString(), QFont(font().family(), 10, QFont::Bold));
    plot->plotLayout()->addElement(0, 0, title_);
    // A parametric curve keeps the table order, so a step's rise or fall is drawn where
    // it happens (two points at the same time) and never re-sorted.
    steps_ = new QCPCurve(plot->xAxis, plot->yAxis);
    steps_->setLineStyle(QCPCurve::lsLine);
    steps_->setPen(QPen(QColor(0x1f, 0x6f, 0xc0), 1));
    graph_ = plot->addGraph();
    graph_->setLineStyle(QCPGraph::lsNone);
    graph_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCircle, 5));
    graph_->setPen(QPen(QColor(0x1f, 0x6f, 0xc0), 1));
    // Fixed axes for an empty plot until ShowPreview gets points.
    plot->xAxis->setRange(0, 10);
    plot->yAxis->setRange(0, 10);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("PopupMenuPlotPreview"));
    for (const char* suffix : MenuSuffixes) {
        QAction* action = menu_->addAction(QString());
        action->setObjectName(QStringLiteral("PopupMenuPlotPreview") + QLatin1String(suffix));
    }
    // Only the two mode items are checkable; ApplyMouseMode keeps exactly one of them checked.
    MenuAction(QStringLiteral("ScrollMode"))->setCheckable(true);
    MenuAction(QStringLiteral("ZoomMode"))->setCheckable(true);
    connect(MenuAction(QStringLiteral("ZoomToFit")), &QAction::triggered, this,
            &ProgramPreviewPlot::PopupMenuPlotPreviewZoomToFitClick);
    connect(MenuAction(QStringLiteral("ScrollMode")), &QAction::triggered, this,
            &ProgramPreviewPlot::PopupMenuPlotPreviewScrollModeClick);
    connect(MenuAction(QStringLiteral("ZoomMode")), &QAction::triggered, this,
            &ProgramPreviewPlot::PopupMenuPlotPreviewZoomModeClick);
    connect(MenuAction(QStringLiteral("ZoomIn")), &QAction::triggered, this,
            &ProgramPreviewPlot::PopupMenuPlotPreviewZoomInClick);
    connect(MenuAction(QStringLiteral("ZoomOut")), &QAction::triggered, this,
            &ProgramPreviewPlot::PopupMenuPlotPreviewZoomOutClick);
    // Both calls look up the menu's actions by name, so the menu has to be built first; the
    // actions were created without text and get it from Retranslate.
    ApplyMouseMode();
    Retranslate();
}

QAction* ProgramPreviewPlot::MenuAction(const QString& suffix) const
{
    // findChild yields null for an unknown suffix, and every caller here dereferences the result,
    // so only the names in MenuSuffixes may be passed.
    return menu_->findChild<QAction*>(QStringLiteral("PopupMenuPlotPreview") + suffix);
}

void ProgramPreviewPlot::Retranslate()
{
    canvas()->xAxis->setLabel(tr("Time(S)"));
    canvas()->yAxis->setLabel(tr("Value"));
    // The menu items are those of the monitor plots' menus, with their translations.
    const auto plotMenuText = [](const char* text) { return QCoreApplication::translate("MonitorPlot", text); };
    MenuAction(QStringLiteral("ZoomToFit"))->setText(plotMenuText("Auto Scale(&S)"));
    MenuAction(QStringLiteral("ScrollMode"))->setText(plotMenuText("Scroll Mode(&L)"));
    MenuAction(QStringLiteral("ZoomMode"))->setText(plotMenuText("Zoom Mode(&Z)"));
    MenuAction(QStringLiteral("ZoomIn"))->setText(plotMenuText("Zoom In(&I)"));
    MenuAction(QStringLiteral("ZoomOut"))->setText(plotMenuText("Zoom Out(&O)"));
    canvas()->replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreviewPlot::SetPlotTitle(const QString& title)
{
    title_->setText(title);
    canvas()->replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreviewPlot::RedrawNow()
{
    canvas()->replot(QCustomPlot::rpImmediateRefresh);
}

QString ProgramPreviewPlot::PlotTitle() const
{
    return title_->text();
}

void ProgramPreviewPlot::SetCurveLineWidth(int width)
{
    QPen pen = steps_->pen();
    // A width of 0 or less is drawn as 1.
    pen.setWidth(qMax(1, width));
    // The pen is taken from the curve, so the colour stays and only the width changes; the marks
    // get the same pen.
    steps_->setPen(pen);
    graph_->setPen(pen);
    canvas()->replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreviewPlot::ShowPreview(const ProgramPreviewData& data)
{
    // Points are kept in time order (a hand-edited file may hold a negative delay).
    QVector<double> keys;
    QVector<double> values;
    for (const QPointF& p : data.points) {
        keys.append(p.x());
        values.append(p.y());
    }
    // The false tells the graph the keys are unsorted, so it sorts them by time itself.
    graph_->setData(keys, values, false);
    QVector<double> times;
    QVector<double> levels;
    for (const QPointF& p : data.outline) {
        times.append(p.x());
        levels.append(p.y());
    }
    steps_->setData(times, levels);
    // With no points the previous axis ranges stay on show.
    if (!data.points.isEmpty()) {
        canvas()->xAxis->setRange(data.xMinimum, data.xMinimum + data.xSpan);
        canvas()->yAxis->setRange(data.yMinimum, data.yMinimum + data.ySpan);
    }
    canvas()->replot(QCustomPlot::rpQueuedReplot);
}

QVector<QPointF> ProgramPreviewPlot::Outline() const
{
    QVector<QPointF> points;
    // The curve's data is ordered by its parameter, which setData numbered in outline order, so
    // this returns the table order.
    for (auto it = steps_->data()->constBegin(); it != steps_->data()->constEnd(); ++it)
        points.append({it->key, it->value});
    return points;
}

QVector<QPointF> ProgramPreviewPlot::Points() const
{
    QVector<QPointF> points;
    for (auto it = graph_->data()->constBegin(); it != graph_->data()->constEnd(); ++it)
        points.append({it->key, it->value});
    return points;
}

void ProgramPreviewPlot::PopupMenuPlotPreviewZoomToFitClick()
{
    // Fits both axes to everything plotted, ignoring the framing ShowPreview set.
    canvas()->rescaleAxes();
    canvas()->replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreviewPlot::PopupMenuPlotPreviewScrollModeClick()
{
    zoomMode_ = false;
    ApplyMouseMode();
}

void ProgramPreviewPlot::PopupMenuPlotPreviewZoomModeClick()
{
    zoomMode_ = true;
    ApplyMouseMode();
}

void ProgramPreviewPlot::PopupMenuPlotPreviewZoomInClick()
{
    canvas()->xAxis->scaleRange(1.0 / ZoomFactor, canvas()->xAxis->range().center());
    canvas()->yAxis->scaleRange(1.0 / ZoomFactor, canvas()->yAxis->range().center());
    canvas()->replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreviewPlot::PopupMenuPlotPreviewZoomOutClick()
{
    canvas()->xAxis->scaleRange(ZoomFactor, canvas()->xAxis->range().center());
    canvas()->yAxis->scaleRange(ZoomFactor, canvas()->yAxis->range().center());
    canvas()->replot(QCustomPlot::rpQueuedReplot);
}

void ProgramPreviewPlot::ApplyMouseMode()
{
    if (zoomMode_) {
        // In zoom mode a dragged rectangle zooms and the wheel zooms; dragging does not pan.
        canvas()->setInteractions(QCP::iRangeZoom);
        canvas()->setSelectionRectMode(QCP::srmZoom);
    } else {
        canvas()->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
        canvas()->setSelectionRectMode(QCP::srmNone);
    }
    // Drag and wheel act on both axes in either mode.
    canvas()->axisRect()->setRangeDrag(Qt::Horizontal | Qt::Vertical);
    canvas()->axisRect()->setRangeZoom(Qt::Horizontal | Qt::Vertical);
    MenuAction(QStringLiteral("ScrollMode"))->setChecked(!zoomMode_);
    MenuAction(QStringLiteral("ZoomMode"))->setChecked(zoomMode_);
}

void ProgramPreviewPlot::contextMenuEvent(QContextMenuEvent* event)
{
    menu_->popup(event->globalPos());
    event->accept();
}

bool ProgramPreviewPlot::PrintTo(QPrinter& printer)
{
    QCPPainter painter;
    // Nothing is drawn when the printer cannot be opened.
    if (!painter.begin(&printer))
        return false;
    // setMode adds each flag in turn, so both vector output and no caching apply.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    // The plot keeps its on-screen proportions and fills the page as far as they allow.
    const QRect page = painter.viewport();
    const int plotWidth = qMax(1, width());
    const int plotHeight = qMax(1, height());
    // The smaller ratio keeps the proportions: a 600×400 plot on a 4800×6000 page gets min(8, 15)
    // = 8, so it fills the width at 4800×3200.
    const double scale = qMin(double(page.width()) / plotWidth, double(page.height()) / plotHeight);
    painter.scale(scale, scale);
    // The canvas is drawn at its on-screen size, and the painter's scale enlarges it.
    canvas()->toPainter(&painter, plotWidth, plotHeight);
    return painter.end();
}
