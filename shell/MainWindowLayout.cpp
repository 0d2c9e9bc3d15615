#include "shell/MainWindowLayout.h"

#include "app/SystemParaFile.h"
#include "console/ConsoleView.h"
#include "console/settings/ComPortList.h"
#include "shell/MainForm_unit.h"
#include "shell/PanelContentsFit.h"
#include "console/ModeButton.h"
#include "ui/Knob.h"
#include "ui/MonitorPlot.h"
#include "ui/ProportionalLayout.h"
#include "ui/SevenSegmentDisplay.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

QRect FirstStartGeometry(const QRect& available, const QSize& minimum, const QMargins& frame)
{
    // The client area that fits inside the free area with the frame around it.
    const QSize client(std::max(minimum.width(), available.width() - frame.left() - frame.right()),
                       std::max(minimum.height(), available.height() - frame.top() - frame.bottom()));
    const QSize outer(client.width() + frame.left() + frame.right(), client.height() + frame.top() + frame.bottom());
    QPoint topLeft = available.topLeft();
    if (available.width() > 1024 && available.height() > 768)
        topLeft += QPoint(std::max(0, (available.width() - outer.width()) / 2),
                          std::max(0, (available.height() - outer.height()) / 2));
    return QRect(topLeft + QPoint(frame.left(), frame.top()), client);
}

void InstallDefaultCommPort()
{
    DefaultCommPortHook = [] { return DefaultCommPort(SystemSerialPorts()); };
}

QRectF FractionsWithin(const QRectF& window, const QRectF& panel)
{
    return QRectF((window.left() - panel.left()) / panel.width(), (window.top() - panel.top()) / panel.height(),
                  window.width() / panel.width(), window.height() / panel.height());
}

namespace {

// Places of the window's parts, fractions of its client area (above the status bar).
const QRectF ToolButtonsPlace(0.011, 0.008, 0.978, 0.066);
const QRectF ConsolePlace(0.0, 0.082, 0.69, 0.918);
const QRectF PageAreaPlace(0.688, 0.082, 0.305, 0.905);
const QRectF PageTabsPlace(0.692, 0.09, 0.296, 0.05);
const QRectF CurrentPlotPlace(0.011, 0.093, 0.321, 0.312);
const QRectF VRPPlotPlace(0.011, 0.421, 0.321, 0.29);
const QRectF SwitchesPlace(0.011, 0.72, 0.321, 0.158);
const QRectF LampsPlace(0.011, 0.885, 0.321, 0.087);
const QRectF SetValuePlace(0.343, 0.093, 0.337, 0.44);
const QRectF KeypadPlace(0.343, 0.545, 0.337, 0.255);
const QRectF ReadoutsPlace(0.343, 0.808, 0.337, 0.164);

} // namespace

void TMainForm::ApplyProportionalLayout(QWidget* central, QWidget* tabs, QWidget* pages)
{
    setMinimumSize(MainWindowMinimumSize);

    // The console's panels, placed in the console by the window's fractions.
    delete consoleView_->layout();
    auto* console = new ProportionalLayout(consoleView_);
    const std::pair<const char*, QRectF> consoleParts[] = {
        {"iPlotCurrent", CurrentPlotPlace}, {"iPlotVRP", VRPPlotPlace},
        {"PanelControlStateMain", SwitchesPlace}, {"PanelLampMain", LampsPlace},
        {"PanelSetValueMain", SetValuePlace}, {"PanelCustomSetValueMain", KeypadPlace},
        {"PanelReadoutMain", ReadoutsPlace}};
    for (const auto& [name, place] : consoleParts)
        if (auto* part = consoleView_->findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
            console->addWidget(part, FractionsWithin(place, ConsolePlace));
    // Controls that draw themselves to any size give up their fixed minimums, so the
    // console fits the window's minimum size.
    for (QWidget* w : consoleView_->findChildren<QWidget*>()) {
        if (qobject_cast<MonitorPlot*>(w) || qobject_cast<Knob*>(w) || qobject_cast<ModeButton*>(w)
            || w->property("caption").toBool())
            w->setMinimumSize(0, 0);
        // Seven-segment displays keep a readable height but no more than a display needs.
        if (auto* display = qobject_cast<SevenSegmentDisplay*>(w)) {
            display->setMinimumSize(48, 18);
            display->setMaximumHeight(std::max(42, display->minimumSizeHint().height()));
            display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        }
    }
    consoleView_->setStyleSheet(consoleView_->styleSheet()
        + QStringLiteral("QPushButton[keypad=\"true\"]{min-height:14px;min-width:18px;font-size:13px;}"));

    // The pages: each panel at its own place on the light page area.
    delete central->layout();
    auto* window = new ProportionalLayout(central);
    window->addWidget(consoleView_, ConsolePlace);
    auto* pageArea = new QFrame(central);
    pageArea->setObjectName(QStringLiteral("PanelPageArea"));
    pageArea->setStyleSheet(QStringLiteral("QFrame#PanelPageArea{background:#E9EDF2;border:1px solid #B8C2CC;border-radius:6px;}"));
    window->addWidget(pageArea, PageAreaPlace);
    window->addWidget(top_, ToolButtonsPlace);
    window->addWidget(tabs, PageTabsPlace);
    const std::pair<QWidget*, QRectF> pageParts[] = {
        {PanelHotKeyMain, {0.698, 0.15, 0.282, 0.185}},     {PanelDynamicMain, {0.698, 0.363, 0.282, 0.3}},
        {PanelVoltageScanMain, {0.698, 0.69, 0.282, 0.24}}, {PanelProgramSetMain, {0.696, 0.15, 0.286, 0.52}},
        {PanelProgramRunMain, {0.696, 0.685, 0.286, 0.245}},  {PanelTestSetMain, {0.696, 0.15, 0.286, 0.563}},
        {PanelTestRunMain, {0.696, 0.746, 0.286, 0.186}},   {PanelProgramPreview, {0.42, 0.193, 0.27, 0.413}},
        {PanelVoltageScanIV, {0.42, 0.532, 0.27, 0.413}}};
    // The program graph and the I-V curve open over the console: opaque, with a frame,
    // so the console's captions beneath do not show through their title rows.
    for (QFrame* overlay : {PanelProgramPreview, PanelVoltageScanIV}) {
        overlay->setAttribute(Qt::WA_StyledBackground, true);
        overlay->setAutoFillBackground(true);
        overlay->setStyleSheet(QStringLiteral("QFrame#%1{background:#E9EDF2;border:1px solid #8A96A3;}")
                                   .arg(overlay->objectName()));
    }
    for (const auto& [panel, place] : pageParts) {
        const bool hidden = panel->isHidden();
        panel->setParent(central);
        panel->setVisible(!hidden);
        window->addWidget(panel, place);
    }
    pages->hide();
    for (QLabel* tab : tabs->findChildren<QLabel*>())
        tab->setMinimumSize(0, 0);
    // Stacking: the console at the bottom, the page area over it, the pages on top.
    consoleView_->lower();
    pageArea->stackUnder(tabs);
    for (const auto& part : pageParts)
        part.first->raise();
    top_->raise();
    tabs->raise();
    InstallPanelContentsFit(central);
}
