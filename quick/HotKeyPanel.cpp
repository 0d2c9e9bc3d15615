#include "quick/HotKeyPanel.h"

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Utils.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"
#include "quick/QuickControls.h"
#include "quick/QuickTexts.h"
#include "quick/SetHotKey_unit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>

HotKeyPanel::HotKeyPanel(ConsoleController& console, QWidget* parent)
    : QWidget(parent)
    , console_(console)
{
    setObjectName(QStringLiteral("HotKeyButtons"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(4);
    for (int i = 0; i < 8; ++i) {
        const int n = i + 1;
        auto* holder = new QFrame(this);
        holder->setObjectName(QStringLiteral("PanelHotKey%1").arg(n));
        auto* row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        auto* button = new SettingButton(holder);
        button->setObjectName(QStringLiteral("ButtonHotKey%1").arg(n));
        button->setMinimumHeight(26);
        row->addWidget(button);
        // Two columns of four: 1, 3, 5, 7 on the left, 2, 4, 6, 8 on the right.
        grid->addWidget(holder, i / 2, i % 2);
        connect(button, &QPushButton::clicked, this, [this, n] { ButtonHotKeyClick(n); });
        connect(button, &SettingButton::editRequested, this, [this, n] { ButtonHotKeyMouseDown(n); });
        ButtonHotKey[i] = button;
        PanelHotKey[i] = holder;
    }
}

void HotKeyPanel::SetHotKeyPara(int mode)
{
    const int slot = ModeSlot(mode);
    if (slot < 0)
        return;
    for (int i = 0; i < 8; ++i) {
        ButtonHotKey[i]->setText(HotKeyCaption(HotKeyPara.HotKey[slot][i], mode));
        ButtonHotKey[i]->setAccessibleName(ButtonHotKey[i]->text());
    }
}

void HotKeyPanel::ButtonHotKeyClick(int n)
{
    if (n < 1 || n > 8)
        return;
    // The console's own input: nothing while a run holds the load.
    LoadControl& control = console_.Control();
    if (!control.ConsoleMayDrive())
        return;
    // With the link down the load cannot take the value: the operator is told and the
    // set value stays what the load has.
    if (control.Link().MessageDlgCommFailed())
        return;
    // The caption is the source: a value that does not convert applies as 0.
    control.ApplySetValue(StrToFloatSys(ButtonHotKey[n - 1]->text()));
}

void HotKeyPanel::ButtonHotKeyMouseDown(int n)
{
    if (n < 1 || n > 8)
        return;
    HotKeyEditIndex = n;
    ModifyHotKeyPara();
}

void HotKeyPanel::ModifyHotKeyPara()
{
    TSetHotKeyForm form(LoadStatus.Mode, HotKeyEditIndex, window());
    if (form.exec() == QDialog::Accepted)
        SetHotKeyPara(LoadStatus.Mode);
}

void HotKeyPanel::ChangeLanguage(quint8 language)
{
    Q_UNUSED(language);
    SetHotKeyPara(LoadStatus.Mode);
}
