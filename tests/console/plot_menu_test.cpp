// The monitor plots' right-click menu, reached as the operator reaches it: a right click
// at the centre of each plot, delivered through the window.
#include "app/DataStru.h"
#include "app/Waits.h"
#include "console/ConsoleView.h"
#include "ui/MonitorPlot.h"

#include <QMenu>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(MonitorPlotMenu, RightClickAtTheCentreOfEachPlotOpensItsMenu)
{
    ResetSharedState();
    UILanguage = 1;
    ConsoleView view;
    view.resize(1200, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (MonitorPlot* plot : {view.iPlotCurrent, view.iPlotVRP}) {
        SCOPED_TRACE(plot->objectName().toStdString());
        QMenu* menu = plot->contextMenu();
        ASSERT_FALSE(menu->isVisible());
        QTest::mouseClick(view.windowHandle(), Qt::RightButton, {}, plot->mapTo(&view, plot->rect().center()));
        EXPECT_TRUE(DelayMsUntil([menu] { return menu->isVisible(); }, 2000)) << "no menu on a right click";
        ASSERT_FALSE(menu->actions().isEmpty());
        EXPECT_TRUE(menu->actions().first()->text().startsWith(QStringLiteral("Resume Tracking")));
        menu->close();
    }
    ResetSharedState();
}

} // namespace
