// Remote control in the main window: the SCPI server on the load adapter, started from
// the stored settings or the command line. The status bar names where the port listens
// and who may connect; while a script holds the load the window shows "Remote" on the
// status bar and on the PC-control switch, locks its controls and offers a Local button
// that takes the load back and keeps it until the operator gives it back with the same
// button (a script that sent SYST:RWLock has that button disabled).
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
#include <cstdio>

namespace {
const char* const TextRemote = QT_TRANSLATE_NOOP("RemoteControl", "Remote");
const char* const TextRemoteLocked = QT_TRANSLATE_NOOP("RemoteControl", "Remote, Local locked");
const char* const TextLocal = QT_TRANSLATE_NOOP("RemoteControl", "Local");
const char* const TextLocalTip = QT_TRANSLATE_NOOP("RemoteControl", "Take the load back from the remote script");
const char* const TextLocalLockedTip =
    QT_TRANSLATE_NOOP("RemoteControl", "The remote script has locked the Local button (SYST:RWLock)");
const char* const TextRemoteTip = QT_TRANSLATE_NOOP("RemoteControl", "A remote script controls the load");
const char* const TextOperatorHoldsTip =
    QT_TRANSLATE_NOOP("RemoteControl", "The operator holds the load: remote writes are refused");
const char* const TextGiveBack = QT_TRANSLATE_NOOP("RemoteControl", "Allow remote");
const char* const TextGiveBackTip =
    QT_TRANSLATE_NOOP("RemoteControl", "Let remote scripts control the load again");
const char* const TextListening = QT_TRANSLATE_NOOP("RemoteControl", "SCPI %1 port %2 (allowed: %3)");
const char* const TextThisMachine = QT_TRANSLATE_NOOP("RemoteControl", "this machine only");
const char* const TextListeningTip =
    QT_TRANSLATE_NOOP("RemoteControl", "The remote-control port listens on %1 port %2; connections are allowed from %3");
const char* const TextRemoteTestEnded = QT_TRANSLATE_NOOP("RemoteControl", "Go/NoGo test of the remote script: %1");
const char* const TextListenFailed =
    QT_TRANSLATE_NOOP("RemoteControl", "The remote-control server cannot listen on %1 port %2: %3");
} // namespace

void TMainForm::BuildRemoteControl()
{
    remoteAdapter_ = new RemoteLoadAdapter(link_, this);
    remoteAdapter_->SetProgramEngine(programEngine_);
    remoteAdapter_->SetTestEngine(&autoTest_->Engine(), &autoTest_->Model());
    remoteAdapter_->SetFileOpeners(
        programFolder_, [this](const QString& path) { return OpenConfigurationFrom(path, false); },
        [this](const QString& path) { return autoTest_->OpenSchemeFrom(path, false); });
    remoteServer_ = new RemoteServer(*remoteAdapter_, this);

    LabelStatusBarRemote = new QLabel(this);
    LabelStatusBarRemote->setObjectName(QStringLiteral("LabelStatusBarRemote"));
    ButtonRemoteLocal = new QPushButton(this);
    ButtonRemoteLocal->setObjectName(QStringLiteral("ButtonRemoteLocal"));
    LabelStatusBarRemotePort = new QLabel(this);
    LabelStatusBarRemotePort->setObjectName(QStringLiteral("LabelStatusBarRemotePort"));
    statusBar()->addPermanentWidget(LabelStatusBarRemotePort);
    statusBar()->addPermanentWidget(LabelStatusBarRemote);
    statusBar()->addPermanentWidget(ButtonRemoteLocal);
    connect(ButtonRemoteLocal, &QPushButton::clicked, remoteAdapter_, &RemoteLoadAdapter::PressLocal);
    connect(remoteAdapter_, &RemoteLoadAdapter::remoteTestEnded, this, [this](const QString& verdict) {
        statusBar()->showMessage(RemoteControlText(UILanguage, TextRemoteTestEnded).arg(verdict));
    });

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
    using Hold = RemoteLoadAdapter::Hold;
    const Hold hold = remoteAdapter_ ? remoteAdapter_->CurrentHold() : Hold::Window;
    const bool holding = hold == Hold::Remote || hold == Hold::RemoteLocked;
    const auto text = [](const char* source) { return RemoteControlText(UILanguage, source); };
    const bool operatorHolds = hold == Hold::Operator;
    LabelStatusBarRemote->setText(text(operatorHolds ? TextLocal : hold == Hold::RemoteLocked ? TextRemoteLocked : TextRemote));
    LabelStatusBarRemote->setToolTip(text(operatorHolds ? TextOperatorHoldsTip : TextRemoteTip));
    // Orange while a script has the say, green while the operator keeps it.
    LabelStatusBarRemote->setStyleSheet(QStringLiteral("QLabel{color:white;background:%1;font-weight:bold;padding:1px 6px;}")
                                            .arg(operatorHolds ? QStringLiteral("#2e7d32") : QStringLiteral("#b35c00")));
    ButtonRemoteLocal->setText(text(operatorHolds ? TextGiveBack : TextLocal));
    ButtonRemoteLocal->setToolTip(text(operatorHolds ? TextGiveBackTip : hold == Hold::RemoteLocked ? TextLocalLockedTip : TextLocalTip));
    ButtonRemoteLocal->setAccessibleName(ButtonRemoteLocal->text());
    ButtonRemoteLocal->setEnabled(hold != Hold::RemoteLocked);
    LabelStatusBarRemote->setVisible(hold != Hold::Window);
    ButtonRemoteLocal->setVisible(hold != Hold::Window);
    RefreshRemotePortLabel();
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

void TMainForm::RefreshRemotePortLabel()
{
    const bool listening = remoteServer_ && remoteServer_->IsListening();
    LabelStatusBarRemotePort->setVisible(listening);
    if (!listening)
        return;
    const RemoteAccess& access = remoteServer_->Access();
    const QString who = access.LoopbackOnly() ? RemoteControlText(UILanguage, TextThisMachine) : access.Describe();
    const QString address = remoteServer_->Address().toString();
    LabelStatusBarRemotePort->setText(
        RemoteControlText(UILanguage, TextListening).arg(address).arg(remoteServer_->Port()).arg(who));
    LabelStatusBarRemotePort->setToolTip(
        RemoteControlText(UILanguage, TextListeningTip).arg(address).arg(remoteServer_->Port()).arg(who));
}

void TMainForm::ApplyRemoteSettings(const RemoteSettings& settings)
{
    RemoteServerLimits limits = remoteServer_->Limits();
    limits.idleTimeoutMs = settings.IdleTimeoutS * 1000;
    remoteServer_->SetLimits(limits);
    // A list that cannot be read allows this machine only.
    remoteServer_->SetAccess(RemoteAccess::Parse(settings.Allow).value_or(RemoteAccess()));
    RefreshRemotePortLabel();
    // The server the command line started stays for this run.
    if (remoteFromCommandLine_)
        return;
    const std::optional<QString> address = NormalizedListenAddress(settings.Address);
    if (!settings.Enabled || !address) {
        remoteServer_->Close();
        RefreshRemotePortLabel();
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
    const bool listening = remoteServer_->Listen(QHostAddress(address), port, &error);
    RefreshRemotePortLabel();
    if (listening) {
        // Where the port is open, and to whom, for whoever started the program.
        std::fprintf(stderr, "taurex: remote control listens on %s port %u; connections allowed from %s\n",
                     qPrintable(address), unsigned(remoteServer_->Port()), qPrintable(remoteServer_->Access().Describe()));
        return true;
    }
    ShowMessage(MessageKind::Warning, RemoteControlText(UILanguage, TextListenFailed).arg(address).arg(port).arg(error));
    return false;
}
