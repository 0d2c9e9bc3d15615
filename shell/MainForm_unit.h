#pragma once
// The main window: it owns the link to the load, composes the console and the pages, and
// runs the start-up and shutdown of the program.

#include "battery/BatteryWindowHost.h"
#include "control/FeatureHost.h"
#include "control/LoadOwner.h"
#include "console/settings/SysConfigHost.h"
#include "link/LoadLink.h"

#include <QLabel>
#include <QList>
#include <QMainWindow>
#include <QPointer>

class AutoTestPage;
class ConsoleController;
class IniFile;
class ConsoleView;
class Lamp;
class ProgramEditor;
class ProgramPage;
class ProgramRunEngine;
class ProgressGauge;
class ResultUploader;
struct ResultStoreSettings;
class TBatteryTestForm;
class TCommMonitorForm;
class TDisplayPlotForm;
class QFrame;
class QuickSetPage;
class QPushButton;
class QToolButton;
class QHBoxLayout;
class QStackedWidget;
class QTimer;
class ReadingsRecorder;
class RemoteLoadAdapter;
class RemoteServer;
struct RemoteSettings;

// A label that reacts to a click, used for the page tabs.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked(Qt::MouseButton button);
protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

class TMainForm : public QMainWindow, public SysConfigHost, public FeatureHost, public BatteryWindowHost {
    Q_OBJECT
public:
    // Runs the start-up sequence; the first connection attempt follows 100 ms later.
    // The program folder holds syscfg.ini and the help files; by default the folder of the
    // executable (tests give a folder of their own).
    explicit TMainForm(const QString& programFolder = QString(), QWidget* parent = nullptr);
    QString ProgramFolder() const { return programFolder_; }
    ~TMainForm() override;

    LoadLink& Link() { return link_; }
    ConsoleController& Console() { return *console_; }
    // The chart window, created with the main window and kept until the program ends.
    TDisplayPlotForm* ChartWindow() const { return DisplayPlotForm; }
    // The communication window (shell/CommMonitorWiring.cpp): opened from the status
    // bar's lamps and link text or Ctrl+Shift+M; null until first opened.
    void OpenCommMonitor();
    TCommMonitorForm* CommMonitorWindow() const { return CommMonitorForm; }
    AutoTestPage& AutoTest() { return *autoTest_; }
    ProgramEditor& ProgramTables() { return *programEditor_; }
    ProgramRunEngine& ProgramRun() { return *programEngine_; }
    ProgramPage& ProgramPageControls() { return *programPage_; }
    QuickSetPage& Quick() { return *quick_; }

    // What the settings dialog asks of the main window.
    void SetCurveLineWidth() override;
    void SetLoadOperationMode(int mode) override;
    LoadLink* CommLink() override { return &link_; }

    void SetPageControlShow(int page);
    // Enables or disables the window's working controls, except the ones to keep.
    void LockFormControls(bool enable, const QList<QWidget*>& keep = {}) override;
    void SetGaugeProgressPara(bool visible, double fraction) override;
    ProgressGauge* Gauge() const { return PanelProgramRunGuage; }
    // Adds a control to those that LockFormControls switches (later panels join here).
    void AddLockableControl(QWidget* control);
    QList<QWidget*> LockableControls() const;

    void ChangeLanguage(quint8 language) override;

    void ImageButtonSystemSaveClick();
    void ImageButtonSystemOpenClick();
    void ImageButtonSystemHelpClick();
    void ImageButtonSystemConfigClick();
    // The battery window (shell/BatteryWiring.cpp); null while it is not open.
    void ImageButtonSystemBatteryClick();
    TBatteryTestForm* BatteryForm() const;
    void ResendConsoleSetValue() override;
    // Saves and opens a whole configuration without dialogs (the dialogs call these).
    bool SaveConfigurationTo(const QString& fileName);
    bool OpenConfigurationFrom(const QString& fileName, bool tellOperator = true);
    // The first page of the user manual in the current language, in the program folder.
    QString HelpFilePath() const;

    // The uploader of the result server back end; null while results stay in local files
    // (shell/ResultStoreWiring.cpp).
    ResultUploader* ResultUpload() const { return resultUploader_; }
    // Reads [ResultStore] from the parameter file and makes it the active choice: starts,
    // restarts or stops the uploader and its status bar text.
    void ApplyResultStoreSettings();
    void ApplyResultStoreSettings(const ResultStoreSettings& settings);
    // The remote-control server and its side of the load (shell/RemoteWiring.cpp).
    RemoteServer& Remote() { return *remoteServer_; }
    RemoteLoadAdapter& RemoteLoad() { return *remoteAdapter_; }
    // Starts the server on address:port for this run (the command line), whatever the
    // stored settings say; false (and a warning) when it cannot listen there.
    bool StartRemoteServerAt(const QString& address, quint16 port);
    // The settings dialog's "Remote" group.
    QList<SysConfigGroup*> CreateSettingsGroups(QWidget* parent) override;

    // Whether the parameter file (or its folder, before it exists) can be written.
    static bool ParameterFileWritable();


protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormCloseQuery();
    // Closing while a run holds the load: asks whether to stop it and close (true: go on).
    bool ConfirmCloseDuringRun();
    static QString CloseDuringRunQuestion(LoadOwner holder);
    void BuildWindow();
    // Places the console and the page panels by their shares of the window
    // (MainWindowLayout.cpp).
    void ApplyProportionalLayout(QWidget* central, QWidget* tabs, QWidget* pages);
    // The chart window and the About box (ChartWiring.cpp).
    void BuildChartWindow();
    void BuildAboutBox();
    void BuildCommMonitorEntry();
    void BuildAutoTestPage();   // shell/AutoTestWiring.cpp
    // The quick functions of the QuickSet page (QuickWiring.cpp).
    void BuildQuickFunctions();
    void RetranslateShell();
    void RefreshResultStoreStatus();
    // The settings dialog's "Result store" group (shell/ResultStoreWiring.cpp).
    SysConfigGroup* CreateResultStoreSettingsGroup(QWidget* parent);
    void RefreshStatusBar();
    // "Taurex - <configuration file> - <port>".
    void RefreshWindowTitle();
    void RefreshActivityLamps();
    // Reads every section of the parameter file (parsed once) and applies it to the windows.
    void ReadAllParameters(const IniFile& file);
    void WireBatteryButton();
    // Closes the battery window as the program ends; false while its start sequence must
    // finish first (the close is then tried again shortly).
    bool BatteryWindowLetsProgramClose();
    // The Program page (shell/ProgramWiring.cpp).
    void BuildProgramPage();
    void StopProgramRun();
    // Copies the program table on show into the parameter record before the file is written.
    void StoreProgramTable();
    void BuildRemoteControl();
    // The Record button and its status field (shell/RecordingWiring.cpp).
    void BuildRecording(QHBoxLayout& toolRow);
    void RetranslateRecording();
    void ShowRecordingStatus();
    void ApplyRemoteSettings(const RemoteSettings& settings);
    bool ListenRemote(const QString& address, quint16 port);
    void RefreshRemoteIndicators();
    void RefreshRemotePortLabel();

    QString programFolder_;
    LoadLink link_;
    bool closed_ = false;
    QString configurationFile_;   // the configuration last opened or saved (empty: syscfg.ini)

    QWidget* top_ = nullptr;
    ConsoleView* consoleView_ = nullptr;
    ConsoleController* console_ = nullptr;
    AutoTestPage* autoTest_ = nullptr;
    ProgramEditor* programEditor_ = nullptr;
    ProgramRunEngine* programEngine_ = nullptr;
    ProgramPage* programPage_ = nullptr;
    QuickSetPage* quick_ = nullptr;
    Lamp* iLedTX = nullptr;
    Lamp* iLedRX = nullptr;
    ProgressGauge* PanelProgramRunGuage = nullptr;
    QPushButton* ImageButtonSystemConfig = nullptr;
    QPushButton* ImageButtonSystemBattery = nullptr;
    QPushButton* ImageButtonSystemSave = nullptr;
    QPushButton* ImageButtonSystemOpen = nullptr;
    QPushButton* ImageButtonSystemHelp = nullptr;
    QPushButton* ButtonRecord = nullptr;
    QLabel* LabelStatusBarRecord = nullptr;
    QTimer* recordStatusTimer_ = nullptr;
    ReadingsRecorder* recorder_ = nullptr;
    ClickableLabel* LabelSelectPage[3] = {};
    QFrame* PanelHotKeyMain = nullptr;
    QFrame* PanelDynamicMain = nullptr;
    QFrame* PanelVoltageScanMain = nullptr;
    QFrame* PanelProgramSetMain = nullptr;
    QFrame* PanelProgramRunMain = nullptr;
    QFrame* PanelProgramRunOption = nullptr;
    QFrame* PanelTestSetMain = nullptr;
    QFrame* PanelTestRunMain = nullptr;
    QFrame* PanelProgramPreview = nullptr;
    QFrame* PanelVoltageScanIV = nullptr;
    QLabel* LabelHotKey = nullptr;
    QLabel* LabelDynamic = nullptr;
    QLabel* LabelVoltageScan = nullptr;
    QLabel* LabelStatusBarModel = nullptr;
    QLabel* LabelStatusBarSystem = nullptr;
    QLabel* LabelStatusBarComm = nullptr;
    QLabel* LabelStatusBarResults = nullptr;
    ResultUploader* resultUploader_ = nullptr;
    QList<QPointer<QWidget>> lockable_;
    QPointer<TBatteryTestForm> batteryForm_;
    TDisplayPlotForm* DisplayPlotForm = nullptr;
    TCommMonitorForm* CommMonitorForm = nullptr;
    RemoteLoadAdapter* remoteAdapter_ = nullptr;
    RemoteServer* remoteServer_ = nullptr;
    bool remoteFromCommandLine_ = false;
    QLabel* LabelStatusBarRemote = nullptr;
    QPushButton* ButtonRemoteLocal = nullptr;
    QLabel* LabelStatusBarRemotePort = nullptr;
};
