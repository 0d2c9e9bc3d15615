#include "program/ProgramPreview.h"

#include "app/Utils.h"
#include "program/ProgramTableModel.h"

#include <algorithm>

ProgramPreviewData BuildProgramPreview(const ProgramTableModel& model)
{
    ProgramPreviewData data;
    double t = 0;
    for (int step = 1; step <= model.StepCount(); ++step) {
        data.points.append({t, StrToFloatLoose(model.Text(step, ProgramTableModel::ColumnSet))});
        t += StrToFloatLoose(model.Text(step, ProgramTableModel::ColumnDelay));
    }
    if (data.points.isEmpty())
        return data;
    const auto [xLow, xHigh] = std::minmax_element(data.points.cbegin(), data.points.cend(),
                                                   [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    const auto [yLow, yHigh] = std::minmax_element(data.points.cbegin(), data.points.cend(),
                                                   [](const QPointF& a, const QPointF& b) { return a.y() < b.y(); });
    data.xMinimum = xLow->x();
    data.xSpan = (xHigh->x() - xLow->x()) * 1.1 + 1;
    data.yMinimum = yLow->y();
    data.ySpan = (yHigh->y() - yLow->y()) * 1.1 + 1;
    return data;
}
