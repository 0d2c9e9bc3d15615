#include "ui/TickLabelSpacing.h"

#include <qcustomplot.h>

#include <QFontMetrics>
#include <algorithm>

namespace {
constexpr int UsualTickCount = 5;

// True when a tick count changed.
bool FitTickCounts(QCustomPlot* plot)
{
    bool changed = false;
    for (QCPAxisRect* rect : plot->axisRects()) {
        for (QCPAxis* axis : rect->axes(QCPAxis::atLeft | QCPAxis::atRight)) {
            const int labelHeight = QFontMetrics(axis->tickLabelFont()).height();
            const int count = std::clamp(rect->height() / std::max(1, 2 * labelHeight), 1, UsualTickCount);
            if (axis->ticker()->tickCount() != count) {
                axis->ticker()->setTickCount(count);
                changed = true;
            }
        }
    }
    return changed;
}
} // namespace

void KeepTickLabelsApart(QCustomPlot* plot)
{
    // The ticks of a frame are chosen before its layout; when the layout then finds a
    // height that wants another count (after a resize), one more frame follows.
    QObject::connect(plot, &QCustomPlot::afterLayout, plot, [plot] {
        if (FitTickCounts(plot))
            plot->replot(QCustomPlot::rpQueuedReplot);
    });
}
