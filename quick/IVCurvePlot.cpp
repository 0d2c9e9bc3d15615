/*
 * Draws the I-V points as one connected, dotted graph on a dark QCustomPlot canvas owned by the
 * PlotHost base, under a bold title row. SetPoints replaces the graph's data and queues a repaint,
 * while ScaleToPoints, ZoomBy and the mouse mode change only the view. PrintTo renders the same
 * canvas onto a printer. The right-click menu is built once from the MenuItems table: each action
 * picks its behaviour by its object-name suffix, and RetranslateMenu finds the actions again by
 * those names to set their texts.
 */
#include "quick/IVCurvePlot.h"

#include "ui/InstrumentPalette.h"
#include "ui/TickLabelSpacing.h"

#include <qcustomplot.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace {
// The menu items, their object names after the prefix and their texts as the monitor
// plots' menus word them (the same translations serve both).
struct MenuItem {
    const char* suffix;
    const char* text;
};
// Table order is menu order. A separator follows ZoomToFit and ZoomMode, so the menu reads Auto
// Scale, then the two modes, then the two zooms.
constexpr MenuItem MenuItems[] = {
    {"ZoomToFit", "Auto Scale(&S)"}, {"ScrollMode", "Scroll Mode(&L)"}, {"ZoomMode", "Zoom Mode(&Z)"},
    {"ZoomIn", "Zoom In(&I)"},       {"ZoomOut", "Zoom Out(&O)"},
};
const QString MenuPrefix = QStringLiteral("PopupMenuPlotScanIV");
} // namespace

IVCurvePlot::IVCurvePlot(QWidget* parent)
    : PlotHost(parent)
{
    // The canvas has to exist before anything below calls canvas().
    setCanvas(new QCustomPlot(this));
    QCustomPlot* const plot = canvas();
    setObjectName(QStringLiteral("iPlotVoltageScanIV"));
    setMinimumSize(260, 180);
    plot->setBackground(QColor(0x1d, 0x27, 0x33));
    plot->axisRect()->setBackground(Qt::black);
    KeepTickLabelsApart(plot);
    for (QCPAxis* axis : {plot->xAxis, plot->yAxis}) {
        axis->setBasePen(QPen(Qt::white));
        axis->setTickPen(QPen(Qt::white));
        axis->setSubTickPen(QPen(Qt::white));
        axis->setTickLabelColor(Qt::white);
        axis->setLabelColor(Qt::white);
        axis->grid()->setPen(QPen(QColor(90, 90, 90), 0, Qt::DotLine));
    }
    // A new row 0 above the axis rectangle holds the title, so it sits over the plot area.
    plot->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot, QString(), QFont(font().family(), 10, QFont::Bold));
    title_->setTextColor(Qt::white);
    plot->plotLayout()->addElement(0, 0, title_);

    QCPGraph* channel = plot->addGraph();
    channel->setPen(QPen(QColor(0x4f, 0xc3, 0xf7), 2));
    channel->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 4));
    // This view holds until points arrive and are scaled.
    plot->xAxis->setRange(0, 10);
    plot->yAxis->setRange(0, 10);

    menu_ = new QMenu(this);
    menu_->setObjectName(MenuPrefix);
    for (const MenuItem& item : MenuItems) {
        auto* action = menu_->addAction(QString());
        action->setObjectName(MenuPrefix + QLatin1String(item.suffix));
        const QString suffix = QLatin1String(item.suffix);
        // The suffix is captured by value. Any suffix not matched above, which here is only
        // ZoomOut, falls through to ZoomBy(0.5).
        connect(action, &QAction::triggered, this, [this, suffix] {
            if (suffix == QLatin1String("ZoomToFit"))
                ZoomToFit();
            else if (suffix == QLatin1String("ScrollMode"))
                SetMouseMode(MouseMode::Scroll);
            else if (suffix == QLatin1String("ZoomMode"))
                SetMouseMode(MouseMode::Zoom);
            else if (suffix == QLatin1String("ZoomIn"))
                ZoomBy(2);
            else
                ZoomBy(0.5);
        });
        if (suffix == QLatin1String("ZoomToFit") || suffix == QLatin1String("ZoomMode"))
            menu_->addSeparator();
    }
    // Scroll mode sets the starting interactions. The menu texts are filled the same way they are
    // after each language change.
    SetMouseMode(MouseMode::Scroll);
    RetranslateMenu();
    setAccessibleName(QStringLiteral("iPlotVoltageScanIV"));
}

void IVCurvePlot::SetPoints(const QVector<QPointF>& points)
{
    // Drawn in the order given (the caller sorts by voltage).
    QVector<double> keys, values;
    keys.reserve(points.size());
    values.reserve(points.size());
    for (const QPointF& p : points) {
        keys.append(p.x());
        values.append(p.y());
    }
    // The last argument tells QCustomPlot that the keys already ascend, so it keeps the given
    // order instead of sorting.
    canvas()->graph(0)->setData(keys, values, true);   // sorted by the caller
    // A queued replot repaints once in the event loop, however many changes come before it.
    canvas()->replot(QCustomPlot::rpQueuedReplot);
}

int IVCurvePlot::PointCount() const
{
    return canvas()->graph(0)->dataCount();
}

QPointF IVCurvePlot::PointAt(int index) const
{
    // There is no range check, so index must be from 0 to PointCount() − 1.
    const auto it = canvas()->graph(0)->data()->at(index);
    return {it->key, it->value};
}

void IVCurvePlot::ScaleToPoints()
{
    QCustomPlot* const plot = canvas();
    const auto data = plot->graph(0)->data();
    // With no points, the axes keep their present ranges.
    if (data->isEmpty())
        return;
    double minX = data->begin()->key, maxX = minX, minY = data->begin()->value, maxY = minY;
    for (const QCPGraphData& point : *data) {
        minX = std::min(minX, point.key);
        maxX = std::max(maxX, point.key);
        minY = std::min(minY, point.value);
        maxY = std::max(maxY, point.value);
    }
    // Example: keys from 2 to 8 give xMin = max(0, 1) = 1 and an upper end of 1 + 6 × 1.1 + 2 =
    // 9.6.
    const double xMin = std::max(0.0, minX - 1);
    const double yMin = std::max(0.0, minY - 1);
    plot->xAxis->setRange(xMin, xMin + (maxX - minX) * 1.1 + 2);
    plot->yAxis->setRange(yMin, yMin + (maxY - minY) * 1.1 + 2);
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void IVCurvePlot::SetTitles(const QString& title, const QString& xTitle, const QString& yTitle)
{
    title_->setText(title);
    canvas()->xAxis->setLabel(xTitle);
    canvas()->yAxis->setLabel(yTitle);
    canvas()->replot(QCustomPlot::rpQueuedReplot);
}

QString IVCurvePlot::PlotTitle() const
{
    return title_->text();
}

QString IVCurvePlot::XAxisTitle() const
{
    return canvas()->xAxis->label();
}

void IVCurvePlot::ZoomToFit()
{
    if (canvas()->graph(0)->dataCount() > 0)
        ScaleToPoints();
}

void IVCurvePlot::SetMouseMode(MouseMode mode)
{
    mouseMode_ = mode;
    // Scroll mode drags the axes; zoom mode draws a rectangle to zoom into. The wheel
    // zooms in both.
    canvas()->setInteraction(QCP::iRangeDrag, mode == MouseMode::Scroll);
    canvas()->setInteraction(QCP::iRangeZoom, true);
    canvas()->setSelectionRectMode(mode == MouseMode::Zoom ? QCP::srmZoom : QCP::srmNone);
}

void IVCurvePlot::ZoomBy(double factor)
{
    // A zero or negative factor leaves the view unchanged.
    if (factor <= 0)
        return;
    QCustomPlot* const plot = canvas();
    // The span is divided by the factor about the centre. A range of 0..10 becomes 2.5..7.5 with
    // factor 2, and −5..15 with factor 0.5.
    plot->xAxis->scaleRange(1.0 / factor, plot->xAxis->range().center());
    plot->yAxis->scaleRange(1.0 / factor, plot->yAxis->range().center());
    plot->replot(QCustomPlot::rpQueuedReplot);
}

bool IVCurvePlot::PrintTo(QPrinter& printer)
{
    QCPPainter painter;
    // If the painter cannot begin on the printer, nothing is drawn and false is returned.
    if (!painter.begin(&printer))
        return false;
    const QRect page = painter.viewport();
    // The plot keeps its on-screen proportions, as large as the page allows.
    const QSize shown = size().isEmpty() ? QSize(800, 500) : size();
    // Example: a 4800 × 6000 page and an 800 × 500 plot give min(6, 12) = 6, so the plot is drawn
    // 4800 × 3000 across the page width.
    const double scale = std::min(double(page.width()) / shown.width(), double(page.height()) / shown.height());
    // Vectorized mode without caching keeps lines and text as vector drawing on the page rather
    // than cached pixmaps.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    painter.scale(scale, scale);
    canvas()->toPainter(&painter, shown.width(), shown.height());
    painter.end();
    return true;
}

void IVCurvePlot::RetranslateMenu()
{
    for (const MenuItem& item : MenuItems)
        if (auto* action = menu_->findChild<QAction*>(MenuPrefix + QLatin1String(item.suffix)))
            action->setText(QCoreApplication::translate("MonitorPlot", item.text));
}

void IVCurvePlot::contextMenuEvent(QContextMenuEvent* event)
{
    // The event is accepted so it does not go on to the parent widget.
    menu_->popup(event->globalPos());
    event->accept();
}
