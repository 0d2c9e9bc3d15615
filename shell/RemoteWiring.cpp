// Remote control in the main window: the SCPI server on the load adapter, started from
// the stored settings or the command line; while a script holds the load the window
// shows "Remote" on the status bar and on the PC-control switch, locks its controls and
// offers a Local button that takes the load back.
#include "shell/MainForm_unit.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "autotest/AutoTestPage.h"
#include "console/ConsoleView.h"
#include "program/ProgramRunEngine.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "shell/RemoteLoadAdapter.h"
#include "shell/RemoteSettingsGroup.h"
#include "ui/SwitchImage.h"

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

namespace {
const char* const TextRemote = QT_TRANSLATE_NOOP("RemoteControl", "Remote");
const char* const TextLocal = QT_TRANSLATE_NOOP("RemoteControl", "Local");
const char* const TextLocalTip = QT_TRANSLATE_NOOP("RemoteControl", "Take the load back from the remote script");
const char* const TextRemoteTip = QT_TRANSLATE_NOOP("RemoteControl", "A remote script controls the load");
const char* const TextListenFailed =
    QT_TRANSLATE_NOOP("RemoteControl", "The remote-control server cannot listen on %1 port %2: %3");
} // namespace

void TMainForm::BuildRemoteControl()
{
    remoteAdapter_ = new RemoteLoadAdapter(link_, this);
    remoteAdapter_->SetProgramEngine(programEngine_);
    remoteAdapter_->SetTestEngine(&autoTest_->Engine(), &autoTest_->Model());
    remoteAdapter_->SetFileOpeners(
        programFolder_, [this](const QString& path) { return OpenConfigurationFrom(path); },
        [this](const QString& path) { autoTest_->OpenSchemeFrom(path); });
    remoteServer_ = new RemoteServer(*remoteAdapter_, this);

    LabelStatusBarRemote = new QLabel(this);
    LabelStatusBarRemote->setObjectName(QStringLiteral("LabelStatusBarRemote"));
    LabelStatusBarRemote->setStyleSheet(QStringLiteral("QLabel{color:white;background:#b35c00;font-weight:bold;padding:1px 6px;}"));
    ButtonRemoteLocal = new QPushButton(this);
    ButtonRemoteLocal->setObjectName(QStringLiteral("ButtonRemoteLocal"));
    statusBar()->addPermanentWidget(LabelStatusBarRemote);
    statusBar()->addPermanentWidget(ButtonRemoteLocal);
    connect(ButtonRemoteLocal, &QPushButton::clicked, remoteAdapter_, &RemoteLoadAdapter::GiveLocal);

    // While a script holds the load the window is locked like during a run, except the
    // Local button (which is not among the lockable controls).
    remoteAdapter_->SetOnTake([this](OwnerLease& lease) {
        LockFormControls(false);
        lease.OnRelease([this] { LockFormControls(true); });
    });
    connect(remoteAdapter_, &RemoteLoadAdapter::holdingChanged, this, &TMainForm::RefreshRemoteIndicators);
    RefreshRemoteIndicators();
}

void TMainForm::RefreshRemoteIndicators()
{
    const bool holding = remoteAdapter_ && remoteAdapter_->HoldsLoad();
    const auto text = [](const char* source) { return RemoteControlText(UILanguage, source); };
    LabelStatusBarRemote->setText(text(TextRemote));
    LabelStatusBarRemote->setToolTip(text(TextRemoteTip));
    ButtonRemoteLocal->setText(text(TextLocal));
    ButtonRemoteLocal->setToolTip(text(TextLocalTip));
    ButtonRemoteLocal->setAccessibleName(ButtonRemoteLocal->text());
    LabelStatusBarRemote->setVisible(holding);
    ButtonRemoteLocal->setVisible(holding);
    // The PC-control switch names who controls the load: "Remote" while a script does.
    if (holding)
        consoleView_->ImageRemoteState->onLabel()->setText(text(TextRemote));
    else
        consoleView_->ChangeLanguage(UILanguage);
}

QList<SysConfigGroup*> TMainForm::CreateSettingsGroups(QWidget* parent)
{
    return {new RemoteSettingsGroup([this](const RemoteSettings& settings) { ApplyRemoteSettings(settings); }, parent),
            CreateResultStoreSettingsGroup(parent)};
}

void TMainForm::ApplyRemoteSettings(const RemoteSettings& settings)
{
    RemoteServerLimits limits = remoteServer_->Limits();
    limits.idleTimeoutMs = settings.IdleTimeoutS * 1000;
    remoteServer_->SetLimits(limits);
    // The server the command line started stays for this run.
    if (remoteFromCommandLine_)
        return;
    const std::optional<QString> address = NormalizedListenAddress(settings.Address);
    if (!settings.Enabled || !address) {
        remoteServer_->Close();
        return;
    }
    if (remoteServer_->IsListening() && remoteServer_->Address() == QHostAddress(*address)
        && remoteServer_->Port() == settings.Port)
        return;
    ListenRemote(*address, quint16(settings.Port));
}

bool TMainForm::StartRemoteServerAt(const QString& address, quint16 port)
{
    remoteFromCommandLine_ = true;
    return ListenRemote(address, port);
}

bool TMainForm::ListenRemote(const QString& address, quint16 port)
{
    QString error;
    if (remoteServer_->Listen(QHostAddress(address), port, &error))
        return true;
    ShowMessage(MessageKind::Warning, RemoteControlText(UILanguage, TextListenFailed).arg(address).arg(port).arg(error));
    return false;
}
