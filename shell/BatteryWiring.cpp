// The battery test as the main window reaches it: the battery button opens the battery
// window (modal, created on each opening and destroyed when it closes); the window gets
// the console's set value sent again after a run; closing the program closes it first.

#include "shell/MainForm_unit.h"

#include "app/DataStru.h"
#include "battery/BatteryTest_Unit.h"
#include "console/ConsoleController.h"
#include "control/LoadControl.h"

#include <QPushButton>
#include <QTimer>
#include <memory>

void TMainForm::WireBatteryButton()
{
    ImageButtonSystemBattery->setVisible(true);
    connect(ImageButtonSystemBattery, &QPushButton::clicked, this, &TMainForm::ImageButtonSystemBatteryClick);
    // Disabled while the link starts up, enabled again once it has, unless a run holds the
    // load: a link restart during a run must not open a way to a second one.
    // The link's word is kept and honoured once the run gives the load back.
    auto linkReady = std::make_shared<bool>(true);
    LoadControl& control = LoadControl::Of(link_);
    connect(&link_, &LoadLink::batteryButtonEnabled, ImageButtonSystemBattery, [this, linkReady, &control](bool enabled) {
        *linkReady = enabled;
        ImageButtonSystemBattery->setEnabled(enabled && control.ConsoleMayDrive());
    });
    connect(&control, &LoadControl::holderChanged, ImageButtonSystemBattery, [this, linkReady](LoadOwner holder) {
        if (holder == LoadOwner::None && *linkReady)
            ImageButtonSystemBattery->setEnabled(true);
    });
}

void TMainForm::ImageButtonSystemBatteryClick()
{
    if (batteryForm_)
        return;
    auto* form = new TBatteryTestForm(link_, *this, this);
    batteryForm_ = form;
    form->exec();
    delete form;
}

TBatteryTestForm* TMainForm::BatteryForm() const
{
    return batteryForm_.data();
}

void TMainForm::ResendConsoleSetValue()
{
    LoadControl::Of(link_).ApplyConsoleSetValue();
}

bool TMainForm::BatteryWindowLetsProgramClose()
{
    TBatteryTestForm* form = batteryForm_.data();
    if (!form)
        return true;
    const bool starting = form->Engine().IsStarting();
    // A run ends with the load's input off and every logged row in its file.
    form->CloseForShutdown();
    if (!starting)
        return true;
    // The start sequence is waiting further down the stack: it ends itself (input off)
    // once this handler has returned, and the program closes right after.
    QTimer::singleShot(50, this, &QWidget::close);
    return false;
}
