// Saves pictures of the chart window (with data, an outage gap and all three cursors) and
// of the About box, in English and in Chinese, into the folder given:
//   tool_charts_screenshots <folder>
// Writes chart_en.png, chart_zh.png, about_en.png and about_zh.png.
#include "app/DataStru.h"
#include "charts/AboutForm_unit.h"
#include "charts/ChartPlot.h"
#include "charts/DisplayPlot_Unit.h"
#include "charts/PlotToolStrip.h"
#include "charts/ScrollingTextView.h"
#include "ui/Language.h"

#include "tools/ScreenshotTool.h"

#include <QApplication>
#include <QDir>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace {

bool ChartWindow(const QDir& folder)
{
    double now = 0;
    TDisplayPlotForm form;
    form.iPlotPower->setElapsedSource([&now] { return now; });
    for (int i = 0; i < 600; ++i) {
        const double current = 2.0 + 0.8 * std::sin(i * 0.05) + (i > 300 ? 0.6 : 0.0);
        const double voltage = 24.0 - current * 1.5;
        form.AddSample(current, voltage, voltage / current, voltage * current);
        if (i == 420)
            form.AddOutageGap(now + 0.1);
        now += 0.2;
    }
    form.resize(1366, 768);
    bool ok = true;
    for (quint8 language : {quint8(1), quint8(0)}) {
        // The language and its resistance unit, as the main window switches them.
        UILanguage = language;
        ResistanceUnit = language == 0 ? QStringLiteral("Ω") : QStringLiteral("Oh");
        InstallLanguage(language);
        DisplayPlotKind = 1;   // opened from the voltage, resistance and power plot
        form.show();
        QApplication::processEvents();
        for (PlotToolStrip::Tool tool : {PlotToolStrip::CursorY, PlotToolStrip::CursorX, PlotToolStrip::CursorXY})
            if (!form.ToolStrip->cursor(tool - PlotToolStrip::CursorY)->isShown())
                form.ToolStrip->button(tool)->click();
        form.iPlotPower->redrawNow();
        QApplication::processEvents();
        ok = SaveWindowPicture(form, folder, language == 0 ? QStringLiteral("chart_zh.png") : QStringLiteral("chart_en.png")) && ok;
        form.hide();
    }
    return ok;
}

bool AboutBox(const QDir& folder)
{
    bool ok = true;
    for (quint8 language : {quint8(1), quint8(0)}) {
        UILanguage = language;
        InstallLanguage(language);
        TAboutForm form(nullptr);
        form.show();
        QApplication::processEvents();
        // Scrolled until the title line stands near the top, as an operator first reads it.
        while (form.View()->scrollOffset() < 330)
            form.View()->step();
        ok = SaveWindowPicture(form, folder, language == 0 ? QStringLiteral("about_zh.png") : QStringLiteral("about_en.png")) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    PreferOffscreenPlatform();
    QApplication app(argc, argv);
    const std::optional<QDir> picked = ScreenshotFolder(argc, argv);
    if (!picked)
        return 2;
    const QDir& folder = *picked;
    const bool chart = ChartWindow(folder);
    const bool about = AboutBox(folder);
    return chart && about ? 0 : 1;
}
