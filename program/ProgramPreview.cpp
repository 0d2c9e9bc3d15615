#include "program/ProgramPreview.h"

#include "app/Utils.h"
#include "program/ProgramTableModel.h"

#include <algorithm>

ProgramPreviewData BuildProgramPreview(const ProgramTableModel& model, double setMaximum)
{
    ProgramPreviewData data;
    double t = 0;
    for (int step = 1; step <= model.StepCount(); ++step) {
        // The value the load gets: a cell above the mode's maximum is written clamped.
        double value = StrToFloatLoose(model.Text(step, ProgramTableModel::ColumnSet));
        if (setMaximum > 0)
            value = std::min(value, setMaximum);
        data.points.append({t, value});
        data.outline.append({t, value});
        t += StrToFloatLoose(model.Text(step, ProgramTableModel::ColumnDelay));
        // The load holds the value until the next step starts, and the last one too.
        data.outline.append({t, value});
    }
    if (data.points.isEmpty())
        return data;
    const auto [xLow, xHigh] = std::minmax_element(data.points.cbegin(), data.points.cend(),
                                                   [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    const auto [yLow, yHigh] = std::minmax_element(data.points.cbegin(), data.points.cend(),
                                                   [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    data.xMinimum = xLow->x();
    data.xSpan = (xHigh->x() - xLow->x()) * 1.1 + 1;
    data.ySpan = (yHigh->y() - yLow->y()) * 1.1 + 1;
    // The room the span adds is shared above and below, so the lowest step is drawn clear
    // of the time axis instead of on it.
    data.yMinimum = yLow->y() - (data.ySpan - (yHigh->y() - yLow->y())) / 2;
    // The end of the last hold stays on show.
    const double end = data.outline.last().x();
    if (end > data.xMinimum + data.xSpan)
        data.xSpan = (end - data.xMinimum) * 1.1 + 1;
    return data;
}
