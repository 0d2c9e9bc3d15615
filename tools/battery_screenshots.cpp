// Saves pictures of the battery window (at its own size, which fits a 1366 × 768 screen)
// with a finished discharge curve and the three cursors, in English and in Chinese, into
// the folder given:
//   tool_battery_screenshots <folder>
// Writes battery_curve_en.png and battery_curve_zh.png. No load is needed: the curve is
// drawn from readings given here, the link stays closed.
#include "app/DataStru.h"
#include "battery/BatteryPlot.h"
#include "battery/BatteryTest_Unit.h"
#include "battery/BatteryWindowHost.h"
#include "charts/PlotCursor.h"
#include "charts/PlotToolStrip.h"
#include "link/LoadLink.h"
#include "ui/Language.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QToolButton>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace {

class FolderHost : public BatteryWindowHost {
public:
    explicit FolderHost(QString folder) : folder_(std::move(folder)) {}
    void ResendConsoleSetValue() override {}
    QString ProgramFolder() const override { return folder_; }

private:
    QString folder_;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    if (argc < 2) {
        std::fprintf(stderr, "usage: tool_battery_screenshots <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir programFolder;
    IniPath = QDir(programFolder.path()).filePath(QStringLiteral("syscfg.ini"));
    FolderHost host(programFolder.path());
    LoadLink link;
    TBatteryTestForm form(link, host);
    // A 24 Ah discharge at 5 A: the voltage sags slowly, then falls near the end.
    for (int i = 0; i <= 480; ++i) {
        const double ah = i * 0.05;
        const double voltage = 12.8 - 0.04 * ah - 1.6 * std::exp((ah - 24.0) / 1.2);
        form.iPlotBattery->addReading(ah, voltage, 5.0);
    }
    form.resize(1366, 768);
    bool ok = true;
    for (quint8 language : {quint8(1), quint8(0)}) {
        UILanguage = language;
        ResistanceUnit = language == 0 ? QStringLiteral("Ω") : QStringLiteral("Oh");
        InstallLanguage(language);
        form.ChangeLanguage(language);
        form.show();
        QApplication::processEvents();
        if (auto* strip = form.findChild<PlotToolStrip*>()) {
            for (PlotToolStrip::Tool tool : {PlotToolStrip::CursorY, PlotToolStrip::CursorX, PlotToolStrip::CursorXY})
                if (!strip->cursor(tool - PlotToolStrip::CursorY)->isShown())
                    strip->button(tool)->click();
        }
        form.iPlotBattery->redrawNow();
        QApplication::processEvents();
        const QString path = folder.filePath(language == 0 ? QStringLiteral("battery_curve_zh.png")
                                                           : QStringLiteral("battery_curve_en.png"));
        if (form.grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ok = false;
        }
    }
    form.CloseForShutdown();
    return ok ? 0 : 1;
}
