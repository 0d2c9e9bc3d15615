#include "shell/MainForm_unit.h"
#include "shell/HelpManual.h"
#include "shell/PanelContentsFit.h"
#include "shell/MainWindowLayout.h"
#include "shell/ResultsWiring.h"

#include "app/ConfigurationFile.h"
#include "app/DataStru.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "app/PickedFile.h"
#include "app/RecentFiles.h"
#include "app/SystemParaFile.h"
#include "app/Waits.h"
#include "charts/DisplayPlot_Unit.h"
#include "link/LinkTexts.h"
#include "linkmonitor/CommMonitorForm.h"
#include "autotest/AutoTestPage.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "console/ProgressGauge.h"
#include "console/settings/SysConfig_Unit.h"
#include "control/LoadControl.h"
#include "program/ProgramPage.h"
#include "quick/QuickSetPage.h"
#include "remote/RemoteServer.h"
#include "remote/RemoteSettings.h"
#include "shell/RemoteLoadAdapter.h"
#include "shell/TerminationSignals.h"
#include "ui/Lamp.h"
#include "ui/MonitorPlot.h"
#include "ui/Language.h"
#include "ui/RecentFilesMenu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    emit clicked(event->button());
    QLabel::mousePressEvent(event);
}

void ClickableLabel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit clicked(Qt::LeftButton);
        return;
    }
    QLabel::keyPressEvent(event);
}

namespace {

const QString RecentConfigurations = QStringLiteral("Config");

QFrame* MakePanel(const char* name, QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

QPushButton* MakeToolButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(34);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

TMainForm::TMainForm(const QString& programFolder, QWidget* parent)
    : QMainWindow(parent)
    , programFolder_(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
{
    FormCreate();
}

TMainForm::~TMainForm()
{
    // Remote clients end and the load is given back while the window is whole: the
    // lease's restore actions unlock this window.
    if (remoteServer_)
        remoteServer_->Close();
    if (remoteAdapter_)
        remoteAdapter_->GiveLocal();
}

void TMainForm::FormCreate()
{
    // Failures that escape an event handler are shown by MyErrorProc; the program entry
    // installs the real message boxes (tests install their own).
    IniPath = QDir(programFolder_).filePath(QStringLiteral("syscfg.ini"));
    // No model known and no language applied yet.
    LoadStatus.ModelIndex = -1;
    AppliedLanguage = 2;
    setWindowTitle(QStringLiteral("Taurex"));
    BuildWindow();
    LabelStatusBarSystem->clear();
    // The parameter file is parsed once for all the reads of the start-up.
    const IniFile parameterFile(IniPath);
    // Separator and language; a failure here must not stop the start.
    try {
        ReadSysDecimalPara(parameterFile);
        UILanguage = ::GetSysLanguage(parameterFile);
        ChangeLanguage(UILanguage);
    } catch (...) {
    }
    // Placement on the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(FirstStartGeometry(screen->availableGeometry()));
    // Parameters, applied to the windows.
    InstallDefaultCommPort();
    ReadAllParameters(parameterFile);
    RefreshWindowTitle();
    ApplyResultStoreSettings();
    SetPageControlShow(0);
    if (!ParameterFileWritable())
        QTimer::singleShot(0, this, [] {
            ShowMessage(MessageKind::Warning, UILanguage == 0
                ? QStringLiteral("参数文件 %1 不可写，设置和表格的更改将不会被保存。").arg(IniPath)
                : QStringLiteral("The settings file %1 cannot be written: changes to settings and tables will not be saved.").arg(IniPath));
        });
    // The window shows before the port is opened.
    link_.TimerSetCommPara.setInterval(100);
    link_.TimerSetCommPara.start();
}

void TMainForm::BuildWindow()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("MainFormClient"));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);

    // File and settings buttons along the top.
    top_ = new QWidget(central);
    auto* topRow = new QHBoxLayout(top_);
    topRow->setContentsMargins(0, 0, 0, 0);
    ImageButtonSystemConfig = MakeToolButton("ImageButtonSystemConfig", top_);
    ImageButtonSystemBattery = MakeToolButton("ImageButtonSystemBattery", top_);
    ImageButtonSystemSave = MakeToolButton("ImageButtonSystemSave", top_);
    ImageButtonSystemOpen = MakeToolButton("ImageButtonSystemOpen", top_);
    ImageButtonSystemHelp = MakeToolButton("ImageButtonSystemHelp", top_);
    WireBatteryButton();
    for (QPushButton* b : {ImageButtonSystemConfig, ImageButtonSystemBattery, ImageButtonSystemSave,
                           ImageButtonSystemOpen, ImageButtonSystemHelp})
        topRow->addWidget(b);
    const QList<QWidget*> resultButtons = AddResultQueryButtons(*this, *topRow);
    BuildRecording(*topRow);
    topRow->addStretch(1);
    outer->addWidget(top_);
    connect(ImageButtonSystemConfig, &QPushButton::clicked, this, &TMainForm::ImageButtonSystemConfigClick);
    connect(ImageButtonSystemSave, &QPushButton::clicked, this, &TMainForm::ImageButtonSystemSaveClick);
    connect(ImageButtonSystemOpen, &QPushButton::clicked, this, &TMainForm::ImageButtonSystemOpenClick);
    AttachRecentFilesMenu(
        ImageButtonSystemOpen, [] { return ReadRecentFiles(IniPath, RecentConfigurations); },
        [this](const QString& path) { OpenConfigurationFrom(path); });
    connect(ImageButtonSystemHelp, &QPushButton::clicked, this, &TMainForm::ImageButtonSystemHelpClick);
    auto* helpAction = new QAction(this);
    helpAction->setObjectName(QStringLiteral("ActionHelp"));
    helpAction->setShortcut(QKeySequence(Qt::Key_F1));
    connect(helpAction, &QAction::triggered, this, &TMainForm::ImageButtonSystemHelpClick);
    addAction(helpAction);

    // Page tabs and the page panels.
    auto* tabs = new QWidget(central);
    auto* tabRow = new QHBoxLayout(tabs);
    tabRow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < 3; ++i) {
        auto* tab = new ClickableLabel(tabs);
        tab->setObjectName(QStringLiteral("LabelSelectPage%1").arg(i + 1));
        tab->setAlignment(Qt::AlignCenter);
        tab->setMinimumSize(120, 30);
        tab->setFocusPolicy(Qt::TabFocus);
        connect(tab, &ClickableLabel::clicked, this, [this, i](Qt::MouseButton) {
            if (CurrentPage != i)
                SetPageControlShow(i);
        });
        LabelSelectPage[i] = tab;
        tabRow->addWidget(tab);
    }
    tabRow->addStretch(1);

    auto* pages = new QWidget(central);
    pages->setObjectName(QStringLiteral("PagesArea"));
    auto* pageRow = new QHBoxLayout(pages);
    pageRow->setContentsMargins(0, 0, 0, 0);
    PanelHotKeyMain = MakePanel("PanelHotKeyMain", pages);
    PanelDynamicMain = MakePanel("PanelDynamicMain", pages);
    PanelVoltageScanMain = MakePanel("PanelVoltageScanMain", pages);
    PanelProgramSetMain = MakePanel("PanelProgramSetMain", pages);
    PanelProgramRunMain = MakePanel("PanelProgramRunMain", pages);
    PanelProgramRunOption = MakePanel("PanelProgramRunOption", PanelProgramRunMain);
    PanelTestSetMain = MakePanel("PanelTestSetMain", pages);
    PanelTestRunMain = MakePanel("PanelTestRunMain", pages);
    PanelProgramPreview = MakePanel("PanelProgramPreview", pages);
    PanelVoltageScanIV = MakePanel("PanelVoltageScanIV", pages);
    PanelProgramPreview->hide();
    PanelVoltageScanIV->hide();
    LabelHotKey = new QLabel(PanelHotKeyMain);
    LabelDynamic = new QLabel(PanelDynamicMain);
    LabelVoltageScan = new QLabel(PanelVoltageScanMain);
    for (auto [panel, title] : {std::pair{PanelHotKeyMain, LabelHotKey}, std::pair{PanelDynamicMain, LabelDynamic},
                                std::pair{PanelVoltageScanMain, LabelVoltageScan}}) {
        title->setObjectName(panel == PanelHotKeyMain ? QStringLiteral("LabelHotKey")
                             : panel == PanelDynamicMain ? QStringLiteral("LabelDynamic")
                                                         : QStringLiteral("LabelVoltageScan"));
        auto* box = new QVBoxLayout(panel);
        box->addWidget(title);
        box->addStretch(1);
    }
    for (QFrame* p : {PanelHotKeyMain, PanelDynamicMain, PanelVoltageScanMain, PanelProgramSetMain,
                      PanelProgramRunMain, PanelTestSetMain, PanelTestRunMain, PanelProgramPreview, PanelVoltageScanIV})
        pageRow->addWidget(p, 1);

    consoleView_ = new ConsoleView(central);
    console_ = new ConsoleController(link_, *consoleView_, this);
    BuildProgramPage();
    outer->addWidget(consoleView_, 1);
    outer->addWidget(tabs);
    outer->addWidget(pages);
    setCentralWidget(central);
    ApplyProportionalLayout(central, tabs, pages);
    BuildChartWindow();
    BuildAboutBox();
    BuildQuickFunctions();

    // Status bar: model, system state, link state.
    LabelStatusBarModel = new QLabel(this);
    LabelStatusBarModel->setObjectName(QStringLiteral("LabelStatusBarModel"));
    LabelStatusBarSystem = new QLabel(this);
    LabelStatusBarSystem->setObjectName(QStringLiteral("LabelStatusBarSystem"));
    LabelStatusBarComm = new QLabel(this);
    LabelStatusBarComm->setObjectName(QStringLiteral("LabelStatusBarComm"));
    statusBar()->addWidget(LabelStatusBarModel, 2);
    statusBar()->addWidget(LabelStatusBarSystem, 1);
    statusBar()->addWidget(LabelStatusBarComm, 1);
    PanelProgramRunGuage = new ProgressGauge(this);
    statusBar()->addPermanentWidget(PanelProgramRunGuage);
    // The run's gauge says when the input is off, also when it goes off mid-run.
    const auto showInputState = [this] { PanelProgramRunGuage->SetInputOff(!LoadStatus.InputOn); };
    connect(&LoadControl::Of(link_), &LoadControl::switchStatesChanged, this, showInputState);
    connect(&link_, &LoadLink::switchStatesRead, this, showInputState);
    connect(&link_, &LoadLink::inputSwitchedOffByProtection, this, showInputState);
    iLedTX = new Lamp(QStringLiteral("TX"), this);
    iLedTX->setObjectName(QStringLiteral("iLedTX"));
    iLedTX->setAccessibleName(QStringLiteral("iLedTX"));
    iLedRX = new Lamp(QStringLiteral("RX"), this);
    iLedRX->setObjectName(QStringLiteral("iLedRX"));
    iLedRX->setAccessibleName(QStringLiteral("iLedRX"));
    statusBar()->addPermanentWidget(iLedTX);
    statusBar()->addPermanentWidget(iLedRX);
    connect(&link_, &LoadLink::statusBarChanged, this, &TMainForm::RefreshStatusBar);
    connect(&link_, &LoadLink::activityLampsChanged, this, &TMainForm::RefreshActivityLamps);
    BuildCommMonitorEntry();

    // The console's own controls first, in the order the lock switches them.
    for (const char* name : {"iPlotCurrent", "iPlotVRP", "iKnobVCRP", "PanelCustomSetValueMain"})
        AddLockableControl(consoleView_->findChild<QWidget*>(QString::fromLatin1(name)));
    for (QWidget* w : std::initializer_list<QWidget*>{
             ImageButtonSystemConfig, ImageButtonSystemBattery, ImageButtonSystemSave, ImageButtonSystemOpen,
             consoleView_->findChild<QWidget*>(QStringLiteral("PanelControlStateMain")),
             consoleView_->findChild<QWidget*>(QStringLiteral("PanelOperationModeMain")),
             PanelHotKeyMain, PanelDynamicMain, PanelVoltageScanMain, PanelProgramRunMain, PanelProgramSetMain,
             PanelProgramRunOption, PanelTestSetMain, PanelTestRunMain})
        AddLockableControl(w);
    BuildAutoTestPage();
    for (QWidget* w : resultButtons)
        AddLockableControl(w);
    BuildRemoteControl();
}

void TMainForm::RefreshActivityLamps()
{
    iLedTX->setLit(link_.TxLampOn());
    iLedRX->setLit(link_.RxLampOn());
}

void TMainForm::ReadAllParameters(const IniFile& file)
{
    ReadAllParaSections(file);
    quick_->SetDynamicPara();
    SetCurveLineWidth();
    SetLoadOperationMode(LoadStatus.Mode);
    autoTest_->ShowTestPara();
    ApplyRemoteSettings(ReadRemoteSettings(file));
}

void TMainForm::SetCurveLineWidth()
{
    console_->SetCurveLineWidth();
    programPage_->SetCurveLineWidth(SystemPara.CurveLineWidth);
}

void TMainForm::SetLoadOperationMode(int mode)
{
    console_->SetLoadOperationMode(mode);
}

void TMainForm::RefreshStatusBar()
{
    auto assign = [](QLabel* label, const QString& text) {
        if (label->text() != text)
            label->setText(text);
    };
    assign(LabelStatusBarComm, link_.StatusBarCommText());
    assign(LabelStatusBarModel, link_.StatusBarModelText());
    assign(LabelStatusBarSystem, link_.StatusBarSystemText());
    RefreshWindowTitle();
}

void TMainForm::RefreshWindowTitle()
{
    // Which settings and which line this window works with, for a bench with several.
    const QString file = QFileInfo(configurationFile_.isEmpty() ? IniPath : configurationFile_).fileName();
    const QString title = SystemPara.CommPort.isEmpty()
                              ? QStringLiteral("Taurex - %1").arg(file)
                              : QStringLiteral("Taurex - %1 - %2").arg(file, SystemPara.CommPort);
    if (windowTitle() != title)
        setWindowTitle(title);
}

void TMainForm::SetPageControlShow(int page)
{
    const bool previewWasVisible = PanelProgramPreview->isVisible() || !PanelProgramPreview->isHidden();
    const bool ivWasVisible = !PanelVoltageScanIV->isHidden();
    PanelHotKeyMain->setVisible(page == 0);
    PanelDynamicMain->setVisible(page == 0);
    PanelVoltageScanMain->setVisible(page == 0);
    PanelProgramSetMain->setVisible(page == 1);
    PanelProgramRunMain->setVisible(page == 1);
    PanelTestSetMain->setVisible(page == 2);
    PanelTestRunMain->setVisible(page == 2);
    for (int i = 0; i < 3; ++i) {
        LabelSelectPage[i]->setCursor(i == page ? Qt::ArrowCursor : Qt::PointingHandCursor);
        LabelSelectPage[i]->setProperty("selected", i == page);
        LabelSelectPage[i]->setStyleSheet(i == page
            ? QStringLiteral("QLabel{background:#2d5f8b;color:white;font-weight:bold;border-radius:4px;padding:4px 6px;}")
            : QStringLiteral("QLabel{background:#d8dde3;color:#1d2733;border-radius:4px;padding:4px 6px;}"));
    }
    CurrentPage = page;
    PanelProgramPreview->setVisible(previewWasVisible && page == 1);
    PanelVoltageScanIV->setVisible(ivWasVisible && page == 0);
}

void TMainForm::AddLockableControl(QWidget* control)
{
    if (control && !lockable_.contains(control))
        lockable_.append(control);
}

QList<QWidget*> TMainForm::LockableControls() const
{
    QList<QWidget*> controls;
    for (const auto& c : lockable_)
        if (c)
            controls.append(c.data());
    return controls;
}

void TMainForm::LockFormControls(bool enable, const QList<QWidget*>& keep)
{
    for (QWidget* control : LockableControls())
        if (!keep.contains(control))
            control->setEnabled(enable);
    for (QWidget* control : keep)
        if (control)
            control->setEnabled(true);
}

void TMainForm::SetGaugeProgressPara(bool visible, double fraction)
{
    PanelProgramRunGuage->SetProgress(visible, fraction);
    PanelProgramRunGuage->SetInputOff(!LoadStatus.InputOn);
}

void TMainForm::ChangeLanguage(quint8 language)
{
    if (language == AppliedLanguage)
        return;
    setUpdatesEnabled(false);
    InstallLanguage(language);
    ResistanceUnit = language == 0 ? QStringLiteral("Ω") : QStringLiteral("Oh");
    // The system field changes only when it shows the other language's normal text.
    const QString normalOther = language == 0 ? QStringLiteral("Working Normally") : QStringLiteral("系统正常");
    const quint8 otherLanguage = language == 0 ? 1 : 0;
    const bool systemShowsNormal = LabelStatusBarSystem->text() == normalOther;
    const bool systemShowsHint = LabelStatusBarSystem->text() == NoAnswerHintText(otherLanguage);
    RetranslateShell();
    // The link keeps the status texts it hands out; they switch language too, or the
    // next reply would write the old language back.
    link_.RefreshStatusTexts();
    if (systemShowsNormal)
        LabelStatusBarSystem->setText(language == 0 ? QStringLiteral("系统正常") : QStringLiteral("Working Normally"));
    else if (systemShowsHint)
        LabelStatusBarSystem->setText(NoAnswerHintText(language));
    LabelStatusBarComm->setText(link_.StatusBarCommText());
    LabelStatusBarModel->setText(link_.StatusBarModelText());
    console_->ChangeLanguage(language);
    autoTest_->ChangeLanguage(language);
    programPage_->ChangeLanguage(language);
    quick_->ChangeLanguage(language);
    RefitPanelContents(centralWidget());
    setUpdatesEnabled(true);
    AppliedLanguage = language;
    RefreshResultStoreStatus();
    if (DisplayPlotForm)
        DisplayPlotForm->ChangeLanguage(language);
    if (CommMonitorForm)
        CommMonitorForm->ChangeLanguage(language);
    RefreshRemoteIndicators();
}

void TMainForm::RetranslateShell()
{
    ImageButtonSystemConfig->setText(tr("System Config"));
    ImageButtonSystemBattery->setText(tr("Battery Test"));
    ImageButtonSystemSave->setText(tr("Save Config"));
    ImageButtonSystemOpen->setText(tr("Open Config"));
    ImageButtonSystemOpen->setToolTip(tr("Right-click for the configurations opened or saved last"));
    RetranslateRecording();
    ImageButtonSystemHelp->setText(tr("Help"));
    for (QPushButton* b : {ImageButtonSystemConfig, ImageButtonSystemBattery, ImageButtonSystemSave,
                           ImageButtonSystemOpen, ImageButtonSystemHelp})
        b->setAccessibleName(b->text());
    LabelSelectPage[0]->setText(tr("QuickSet"));
    LabelSelectPage[1]->setText(tr("Program"));
    LabelSelectPage[2]->setText(tr("AutoTest"));
    LabelHotKey->setText(tr("HotKey"));
    LabelDynamic->setText(tr("Transition"));
    LabelVoltageScan->setText(tr("Scan"));
    for (int i = 0; i < 3; ++i)
        LabelSelectPage[i]->setAccessibleName(LabelSelectPage[i]->text());
}

QString TMainForm::HelpFilePath() const
{
    return ManualIndexPath(programFolder_, UILanguage);
}

void TMainForm::ImageButtonSystemHelpClick()
{
    const QString path = HelpFilePath();
    if (!QFileInfo::exists(path)) {
        ShowMessage(MessageKind::Information,
                    UILanguage == 0 ? QStringLiteral("找不到帮助文件：%1").arg(path)
                                    : QStringLiteral("The help file was not found: %1").arg(path));
        return;
    }
    if (!OpenManualPage(QUrl::fromLocalFile(path)))
        ShowMessage(MessageKind::Information,
                    UILanguage == 0 ? QStringLiteral("没有程序可以打开帮助文件：%1").arg(path)
                                    : QStringLiteral("No program is set up to open the help file: %1").arg(path));
}

void TMainForm::ImageButtonSystemConfigClick()
{
    TSysConfigForm::Execute(this, *this);
}

void TMainForm::ImageButtonSystemSaveClick()
{
    const QString file = QFileDialog::getSaveFileName(
        this, UILanguage == 0 ? QStringLiteral("系统配置另存为") : QStringLiteral("Save System Config As"),
        programFolder_, QStringLiteral("Param files (*.Par)"));
    if (!file.isEmpty())
        SaveConfigurationTo(file);
}

void TMainForm::ImageButtonSystemOpenClick()
{
    const QString file = QFileDialog::getOpenFileName(
        this, UILanguage == 0 ? QStringLiteral("打开配置文件") : QStringLiteral("Open System Config File"),
        programFolder_, QStringLiteral("Param files (*.Par)"));
    if (!file.isEmpty())
        OpenConfigurationFrom(file);
}

bool TMainForm::SaveConfigurationTo(const QString& fileName)
{
    StoreProgramTable();
    if (SaveConfiguration(fileName)) {
        configurationFile_ = fileName;
        AddRecentFile(IniPath, RecentConfigurations, fileName);
        RefreshWindowTitle();
        return true;
    }
    ShowMessage(MessageKind::Error, UILanguage == 0 ? QStringLiteral("无法保存配置文件：%1").arg(fileName)
                                                    : QStringLiteral("The configuration could not be saved to %1").arg(fileName));
    return false;
}

bool TMainForm::OpenConfigurationFrom(const QString& fileName, bool tellOperator)
{
    // A file that cannot be read changes nothing, and the operator learns why (a remote
    // script's load tells the script instead).
    const PickedFileProblem problem = CheckPickedFile(fileName, IniFile::MaxFileBytes);
    if (problem != PickedFileProblem::None) {
        if (tellOperator)
            ShowMessage(MessageKind::Error, PickedFileProblemText(problem, fileName, UILanguage));
        return false;
    }
    // The port is not reopened: the settings read are used by the next connection attempt.
    if (!OpenConfiguration(fileName)) {
        if (tellOperator)
            ShowMessage(MessageKind::Error, UILanguage == 0 ? QStringLiteral("无法打开配置文件：%1").arg(fileName)
                                                        : QStringLiteral("The configuration could not be opened from %1").arg(fileName));
        return false;
    }
    quick_->SetDynamicPara();
    SetCurveLineWidth();
    SetLoadOperationMode(LoadStatus.Mode);
    autoTest_->ShowTestPara();
    configurationFile_ = fileName;
    AddRecentFile(IniPath, RecentConfigurations, fileName);
    RefreshWindowTitle();
    return true;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // The operator is asked before a run is ended; a termination signal has no one to
    // ask and closes at once.
    if (!closed_ && !TerminationSignals::IsClosingOnSignal(*this) && !ConfirmCloseDuringRun()) {
        event->ignore();
        return;
    }
    if (!closed_ && !BatteryWindowLetsProgramClose()) {
        event->ignore();
        return;
    }
    FormCloseQuery();
    event->accept();
}

bool TMainForm::ConfirmCloseDuringRun()
{
    const QString question = CloseDuringRunQuestion(LoadControl::Of(link_).Holder());
    return question.isEmpty() || ShowMessage(MessageKind::Confirmation, question) == MessageAnswer::Yes;
}

QString TMainForm::CloseDuringRunQuestion(LoadOwner holder)
{
    switch (holder) {
    case LoadOwner::Program: return tr("A LIST program is running. Stop it and close?");
    case LoadOwner::AutoTest: return tr("A Go/NoGo test is running. Stop it and close?");
    case LoadOwner::Transient: return tr("Dynamic mode is running. Stop it and close?");
    case LoadOwner::QuickScan: return tr("A quick scan is running. Stop it and close?");
    case LoadOwner::Battery: return tr("A battery test is running. Stop it and close?");
    case LoadOwner::Remote: return tr("A remote client controls the load. Stop it and close?");
    case LoadOwner::JobRunner:
    case LoadOwner::None: break;
    }
    return {};
}

void TMainForm::FormCloseQuery()
{
    if (closed_)
        return;
    closed_ = true;
    // A LIST program leaves its last step's value applied when it stops; closing must not
    // leave the load drawing it with no program watching, so its input goes off before
    // the hand-back. The Go/NoGo test and the battery test end with the input off (or the
    // console's state) themselves; a transient gives way to the console's own value.
    const bool inputOffAtClose = LoadControl::Of(link_).Holder() == LoadOwner::Program;
    // Remote clients end before anything else, so no script's command reaches the load
    // during the close; the load is given back to the window with them.
    remoteServer_->Close();
    // A LIST program still running stops first, so that no step reaches the load
    // after it went back to panel control.
    StopProgramRun();
    // A Go/NoGo run or step ends the same way, with the load's input off.
    autoTest_->StopForClose();
    // Running quick functions end too, while the line still serves them: a transient
    // gives way to the console's value, a scan stops where it is.
    quick_->FormClosing();
    // From here on only the shutdown's own frames reach the load; when they are out the
    // line closes, so a routine whose wait ran this close sends nothing more.
    AppClosing = true;
    LoadLink::ShutdownFrames ownFrames(link_);
    // Taking the focus off the control being worked finishes what it holds (a knob
    // step still pressed, a field or cell being edited), so it reaches the load and the
    // files below; no poll follows it during the shutdown.
    if (consoleView_->iPlotCurrent->isEnabled())
        consoleView_->iPlotCurrent->setFocus(Qt::OtherFocusReason);
    // Back to panel control. The request is not waited for, but its bytes must leave
    // before the port closes with the window, or the load would stay under PC control.
    if (CommOK) {
        WaitReply(200);
        if (inputOffAtClose && LoadStatus.InputOn)
            LoadControl::Of(link_).SwitchInputCommandOnly(false, 200);
        link_.SendLoadSetRemoteState(false, 0);
        link_.DrainLine();
    }
    // Files. A failure (read-only folder) must not hold up the close; the operator was
    // told at start-up that settings cannot be saved there.
    StoreProgramTable();
    WriteParaAtShutdown();
}

bool TMainForm::ParameterFileWritable()
{
    const QFileInfo file(IniPath);
    if (file.exists())
        return file.isWritable() && QFileInfo(file.absolutePath()).isWritable();
    return QFileInfo(file.absolutePath()).isWritable();
}
