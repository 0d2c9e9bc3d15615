// Switching the interface language reaches every open window at once: the main window
// (console, pages, plot menus), the chart window, the settings dialog, the hotkey and
// dynamic dialogs, both query windows, the battery window and the About box.
// A sample of each window's texts is checked in both languages.
#include "app/DataStru.h"
#include "app/Messages.h"
#include "battery/BatteryTest_Unit.h"
#include "charts/AboutForm_unit.h"
#include "charts/DisplayPlot_Unit.h"
#include "charts/PlotToolStrip.h"
#include "charts/ScrollingTextView.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "console/settings/SysConfig_Unit.h"
#include "quick/SetDynamic_unit.h"
#include "quick/SetHotKey_unit.h"
#include "results/QueryAutoTestForm_Unit.h"
#include "results/QueryBattTestForm_Unit.h"
#include "shell/MainForm_unit.h"
#include "ui/MonitorPlot.h"
#include "LoadlessWindowTest.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Fixture for the language test. The main window `form`, the temporary `folder` and `createForm()`
// come from LoadlessWindowTest; this class adds only a lookup of a widget's visible text by object
// name.
class WindowLanguageTest : public LoadlessWindowTest {
protected:
    // The window's descendants are searched first for a QLabel and then for any QAbstractButton,
    // which covers push, check, radio and tool buttons. If neither is found, a "<missing name>"
    // string is returned instead of a null, so a renamed widget shows up as a text mismatch rather
    // than a crash.
    QString text(QWidget* window, const char* name) const
    {
        if (auto* label = window->findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        if (auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name)))
            return button->text();
        return QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    }

};

TEST_F(WindowLanguageTest, EveryOpenWindowSwitchesAtOnce)
{
    createForm();
    TDisplayPlotForm* chart = form->ChartWindow();
    ASSERT_NE(chart, nullptr);
    DisplayPlotKind = 1;
    chart->show();
    // Each dialog is a stack object whose parent is the main window, and each is shown. Only
    // `form->ChangeLanguage` is called later, so any text that changes in these dialogs was
    // reached through the main window.
    TSysConfigForm settings(*form, form.get());
    settings.show();
    TAboutForm about(form.get());
    about.show();
    TSetHotKeyForm hotkey(ModeCV, 0, form.get());
    hotkey.show();
    TSetDynamicForm dynamic(0, form.get());
    dynamic.show();
    // Both query windows are given the fixture's temporary folder to read from.
    TQueryAutoTestForm testQuery(folder.path(), form.get());
    testQuery.show();
    TQueryBattTestForm batteryQuery(folder.path(), form.get());
    batteryQuery.show();
    TBatteryTestForm battery(form->Link(), *form, form.get());
    battery.show();
    // Lets the shows and pending layout finish before the first texts are read.
    QApplication::processEvents();

    struct Sample {
        QWidget* window;
        const char* name;
        const char* chinese;
        const char* english;
    };
    // The first ConsoleView under the main window. Its samples are searched only inside the
    // console, so a same-named widget elsewhere cannot satisfy them.
    ConsoleView* console = form->findChild<ConsoleView*>();
    // Expected texts are compared exactly, so the leading spaces in some of them are part of what
    // the widget must show.
    const Sample samples[] = {
        {form.get(), "LabelSelectPage1", "快速设置", "QuickSet"},
        {form.get(), "LabelHotKey", "热键", "HotKey"},
        {console, "LabelVCRPRealValue", "实际值", "Actual Value"},
        {console, "LabelOperationModeCV", "电压", "Voltage"},
        {form.get(), "LabelProgramStepTotal", "程序步骤总数", "Program Steps"},
        {chart, "CheckRadioBoxCurvePower", "显示功率曲线", "Display Power"},
        {chart, "ButtonCancel", "关闭", "Close"},
        {&settings, "LabelComm", "通信端口", "Comm Set"},
        {&settings, "ButtonOk", "确定", "OK"},
        {&hotkey, "LabelHot", " 电压", " Voltage"},
        {&dynamic, "LabelLevelA", " 电流A", " LevelA"},
        {&testQuery, "ButtonQuery", " 重新查询", " Query"},
        {&testQuery, "ButtonSaveToXLS", "导出到Excel", "Save To Excel"},
        {&batteryQuery, "bsSkinLabelSelectFile", " 选择文件", " Select File"},
        {&battery, "ButtonStart", "开始", "Start"},
        {&battery, "CheckRadioBoxTestRepeat", "重复执行列表", "Repeat List"},
    };
    // Chinese (0) is checked first, then English (1), so the second pass also proves that texts
    // already set in one language are replaced.
    for (quint8 language : {quint8(0), quint8(1)}) {
        SCOPED_TRACE(language == 0 ? "Chinese" : "English");
        // What confirming the settings dialog does: the language is decided, then applied.
        UILanguage = language;
        form->ChangeLanguage(language);
        QApplication::processEvents();
        for (const Sample& s : samples)
            EXPECT_EQ(text(s.window, s.name), QString::fromUtf8(language == 0 ? s.chinese : s.english)) << s.name;
        const bool zh = language == 0;
        // Unlike the widget samples, the plot's menu action keeps its "(&P)" mnemonic in both
        // languages.
        EXPECT_EQ(console->iPlotVRP->menuAction(QStringLiteral("DisplayPlot"))->text(),
                  zh ? QStringLiteral("放大图表(&P)") : QStringLiteral("Display Plot(&P)"));
        EXPECT_EQ(chart->windowTitle(), zh ? QStringLiteral("图表") : QStringLiteral("Plot"));
        EXPECT_EQ(chart->ToolStrip->button(PlotToolStrip::ZoomIn)->toolTip(), zh ? QStringLiteral("放大") : QStringLiteral("Zoom In"));
        EXPECT_EQ(about.windowTitle(), zh ? QStringLiteral("关于Taurex") : QStringLiteral("About Taurex"));
        // This reads the ninth line the About view shows. `at()` needs at least nine lines to be
        // shown.
        EXPECT_EQ(about.View()->shownLines().at(8).text, zh ? QStringLiteral("主要功能模块") : QStringLiteral("Main Function Module"));
    }
}

} // namespace
