// Tick labels of a short vertical axis stay apart; a tall axis keeps its usual ticks.
#include "ui/TickLabelSpacing.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

TEST(TickLabelSpacing, ShortAxesGetFewerTicksWhoseLabelsDoNotTouch)
{
    for (int height : {110, 160, 240, 600}) {
        SCOPED_TRACE(height);
        QCustomPlot plot;
        KeepTickLabelsApart(&plot);
        plot.resize(300, height);
        plot.show();
        plot.yAxis->setRange(0, 10);
        plot.yAxis2->setVisible(true);
        plot.yAxis2->setRange(-1, 6);
        // The first frame after a resize asks for the next one when the count changes.
        plot.replot();
        QApplication::processEvents();
        plot.replot();
        for (QCPAxis* axis : {plot.yAxis, plot.yAxis2}) {
            const QVector<double> ticks = axis->tickVector();
            const int labelHeight = QFontMetrics(axis->tickLabelFont()).height();
            ASSERT_GE(ticks.size(), 2);
            for (int i = 1; i < ticks.size(); ++i)
                EXPECT_GT(std::abs(axis->coordToPixel(ticks[i]) - axis->coordToPixel(ticks[i - 1])), labelHeight * 1.2)
                    << ticks[i - 1] << " and " << ticks[i];
            if (height >= 600) {
                EXPECT_GE(ticks.size(), 5);   // as many as without the rule
            }
        }
    }
}

} // namespace
