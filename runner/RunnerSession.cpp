#include "runner/RunnerSession.h"

#include "app/ConfigurationFile.h"
#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/FeatureParaStru.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "app/SystemParaFile.h"
#include "app/Waits.h"
#include "link/LoadLink.h"
#include "results/ResultUploader.h"
#include "results/UploadEngine.h"
#include "autotest/TestSchemeFile.h"
#include "autotest/TestTableModel.h"
#include "runner/BatteryJob.h"
#include "runner/GoNoGoJob.h"
#include "runner/ListJob.h"
#include "runner/RunnerLanguage.h"
#include "runner/RunnerProgress.h"
#include "runner/StopSignals.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace {
// How long the runner waits for the load to answer the start-up (the link tries again
// every second meanwhile).
constexpr int ConnectDeadlineMs = 4000;

// A file the runner can read, with the reason when it cannot.
bool Readable(const QString& path, QString* reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = RunnerText("%1 does not exist", "%1 不存在").arg(path);
        return false;
    }
    if (!info.isFile()) {
        *reason = RunnerText("%1 is not a file", "%1 不是文件").arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = RunnerText("%1 cannot be read: %2", "无法读取 %1：%2").arg(path, file.errorString());
        return false;
    }
    return true;
}
} // namespace

RunnerSession::RunnerSession(const RunnerOptions& options, const QString& programFolder, RunnerProgress& progress,
                             StopSignals& stop, QObject* parent)
    : QObject(parent)
    , options_(options)
    , programFolder_(programFolder)
    , progress_(progress)
    , stop_(stop)
{
}

RunnerSession::~RunnerSession()
{
    uploader_.reset();
    delete link_;
}

QString RunnerSession::Text(const char* english, const char* chinese) const
{
    return RunnerText(english, chinese);
}

bool RunnerSession::ReadFiles()
{
    if (!workDir_.isValid()) {
        progress_.Message(Text("no temporary folder: %1", "无法创建临时文件夹：%1").arg(workDir_.errorString()));
        return false;
    }
    QString reason;
    // The settings: --config, else syscfg.ini beside the runner when there is one.
    QString settings = options_.config;
    if (settings.isEmpty()) {
        const QString beside = QDir(programFolder_).filePath(QStringLiteral("syscfg.ini"));
        if (QFileInfo::exists(beside))
            settings = beside;
    }
    if (!settings.isEmpty() && !Readable(settings, &reason)) {
        progress_.Message(reason);
        return false;
    }
    const QString job = options_.file.isEmpty() ? settings : options_.file;
    if (!Readable(job, &reason)) {
        progress_.Message(reason);
        return false;
    }
    const QString section = options_.job == RunnerJob::List     ? QStringLiteral("ProgramPara")
                            : options_.job == RunnerJob::GoNoGo ? QStringLiteral("TestPara")
                                                                : QStringLiteral("BatteryTestPara");
    if (!IniFile(job).HasSection(section)) {
        progress_.Message(Text("%1 holds no %2 (no [%3] section)", "%1 中没有%2（没有 [%3] 段）")
                              .arg(job, options_.job == RunnerJob::List     ? Text("LIST program", " LIST 程序")
                                        : options_.job == RunnerJob::GoNoGo ? Text("Go/NoGo scheme", " Go/NoGo 方案")
                                                                            : Text("battery test", "电池测试"),
                                   section));
        return false;
    }

    // The settings as the program reads them at its start, from a copy.
    IniPath = QDir(workDir_.path()).filePath(QStringLiteral("syscfg.ini"));
    if (!settings.isEmpty() && !CopyFileReplacing(settings, IniPath)) {
        progress_.Message(Text("%1 cannot be read", "无法读取 %1").arg(settings));
        return false;
    }
    {
        const IniFile settingsFile(IniPath);
        ReadSysDecimalPara(settingsFile);
        // The language was chosen at the start (RunnerLanguage), before the line was read.
        ReadAllParaSections(settingsFile);
        // Where results go is the station's choice, as in the window: the settings file's.
        resultStore_ = ReadResultStoreSettings(settingsFile);
        SetActiveResultStoreSettings(resultStore_);
    }
    const SystemParaStru line = SystemPara;
    if (options_.job != RunnerJob::GoNoGo && job != settings) {
        // A .Par is a whole configuration, as the window saves and opens it; the line
        // settings stay the settings file's.
        if (!CopyFileReplacing(job, IniPath)) {
            progress_.Message(Text("%1 cannot be read", "无法读取 %1").arg(job));
            return false;
        }
        const IniFile jobFile(IniPath);
        ReadSysDecimalPara(jobFile);
        ReadAllParaSections(jobFile);
        if (options_.job == RunnerJob::Battery)
            ReadBatteryTestPara(jobFile);
        if (!settings.isEmpty()) {
            SystemPara.CommPort = line.CommPort;
            SystemPara.CommBaud = line.CommBaud;
            SystemPara.CommParity = line.CommParity;
            SystemPara.LoadAddress = line.LoadAddress;
        }
    } else if (options_.job == RunnerJob::GoNoGo) {
        // A scheme holds the test table only, with the separator it was written with.
        ReadTestScheme(job, TestPara);
        // A row that cannot run is refused before anything reaches the load.
        TestTableModel table;
        table.SetStepCount(TestPara.TestStepTotalIndex + 1);
        table.LoadStoredColumns(TestPara);
        if (const auto problem = table.FirstUnrunnableCell(1, table.StepCount())) {
            progress_.Message(QStringLiteral("%1: %2").arg(job, TestCellProblemText(*problem, UILanguage)));
            return false;
        }
        if (options_.loops > 0 && !TestPara.CheckAutoTestRepeat) {
            progress_.Message(Text("--loop needs a scheme saved with the repeat option; %1 runs once",
                                   "--loop 只用于保存时选中循环测试的方案；%1 只运行一次")
                                  .arg(job));
            return false;
        }
    }
    if (options_.port) {
        // A bare name such as ttyUSB0 means the device of that name.
        SystemPara.CommPort = options_.port->contains(QLatin1Char('/')) ? *options_.port
                                                                        : QStringLiteral("/dev/") + *options_.port;
    }
    if (options_.baud)
        SystemPara.CommBaud = *options_.baud;
    if (options_.parity)
        SystemPara.CommParity = quint8(*options_.parity);
    if (options_.address)
        SystemPara.LoadAddress = quint8(*options_.address);
    return true;
}

bool RunnerSession::Connect()
{
    LoadStatus.ModelIndex = -1;
    link_ = new LoadLink;
    // No window shows the activity lamps: their timer would only wake the runner.
    link_->TimerTXRX.stop();
    link_->InitCommPara();
    if (!link_->IsPortOpen()) {
        progress_.Message(Text("the port %1 cannot be opened", "无法打开端口 %1").arg(SystemPara.CommPort));
        return false;
    }
    // The load did not answer at once: the link tries again every second on its own.
    DelayMsUntilCondition(ConnectDeadlineMs, [this] { return (CommOK && PollEnabled) || stop_.StopRequested(); });
    if (!(CommOK && PollEnabled)) {
        if (!stop_.StopRequested())
            progress_.Message(Text("the load on %1 does not answer", "端口 %1 上的负载没有应答").arg(SystemPara.CommPort));
        return false;
    }
    return true;
}

void RunnerSession::HandBack()
{
    if (!link_)
        return;
    // As the window's close: from here on only the shutdown's own frames reach the load,
    // and "remote off" is the last of them.
    AppClosing = true;
    LoadLink::ShutdownFrames ownFrames(*link_);
    if (CommOK) {
        WaitReply(200);
        link_->SendLoadSetRemoteState(false, 0);
    }
    // The runner exits right after: the last frames must be off the line first.
    link_->DrainLine();
}

int RunnerSession::Run()
{
    clock_.start();
    // Errors the link reports (a port that cannot be opened) go to stderr, not a box.
    SetMessageHandler([this](MessageKind, const QString&, const QString& text) {
        progress_.Message(text);
        return MessageAnswer::Ok;
    });
    if (!ReadFiles()) {
        // Nothing reached the load; nothing is sent to the result server either.
        NoJobSummary(RunnerExit::BadCommandLine);
        progress_.EndSummary();
        return RunnerExit::BadCommandLine;
    }
    StartUploader();
    if (stop_.StopRequested()) {
        NoJobSummary(RunnerExit::Interrupted);
        return Finish(RunnerExit::Interrupted);
    }
    const bool connected = Connect();
    if (stop_.StopRequested() || !connected) {
        const int code = stop_.StopRequested() ? RunnerExit::Interrupted : RunnerExit::LoadLost;
        NoJobSummary(code);
        return Finish(code);
    }
    const int code = options_.job == RunnerJob::List     ? RunList()
                     : options_.job == RunnerJob::GoNoGo ? RunGoNoGo()
                                                         : RunBattery();
    return Finish(code);
}

void RunnerSession::NoJobSummary(int code)
{
    const QString result = code == RunnerExit::Interrupted ? QStringLiteral("interrupted")
                           : code == RunnerExit::LoadLost  ? QStringLiteral("load lost")
                                                           : QStringLiteral("refused");
    const QString details = code == RunnerExit::Interrupted ? Text("stopped before the job began", "作业开始前被停止")
                            : code == RunnerExit::LoadLost  ? Text("the load could not be reached", "无法连接负载")
                                                            : Text("nothing was sent to the load", "没有向负载发送任何内容");
    progress_.Summary({{QStringLiteral("job"), RunnerJobName(options_.job)},
                       {QStringLiteral("result"), result},
                       {QStringLiteral("exit_code"), code},
                       {QStringLiteral("elapsed_s"), clock_.elapsed() / 1000.0}},
                      details, false);
}

int RunnerSession::Finish(int code)
{
    // The load first: the server may keep the runner a few seconds more.
    HandBack();
    UploadBeforeExit();
    progress_.EndSummary();
    return code;
}

void RunnerSession::StartUploader()
{
    if (!resultStore_.UsesServer() || options_.uploadWaitS <= 0)
        return;
    uploader_ = std::make_unique<ResultUploader>(programFolder_, resultStore_);
    // A server that does not answer costs the run a short connection attempt at most.
    uploader_->SetConnectTimeout(2);
    uploader_->Start();
}

void RunnerSession::UploadBeforeExit()
{
    if (!resultStore_.UsesServer())
        return;
    WaitingRowsUpload upload;
    if (uploader_) {
        // A hard bound: a server call still running then is cut.
        uploader_->Finish(int(options_.uploadWaitS * 1000));
        // Its last report (why a call was cut) is in once it has stopped.
        uploader_->Stop();
        upload.Sent = uploader_->UploadedRows();
        upload.Problem = uploader_->Problem(UILanguage);
        if (uploader_->Unencrypted())
            progress_.Message(UnencryptedText(resultStore_, UILanguage));
        uploader_.reset();
    }
    // Counted in the files, after the last pass: rows committed meanwhile count too.
    UploadEngine count(programFolder_, resultStore_);
    count.NoteAllFiles();
    upload.Waiting = count.Waiting();
    upload.Refused = count.Refused();
    upload.Refusal = count.LastRefusal();
    progress_.AddToSummary({{QStringLiteral("rows_sent_to_server"), upload.Sent},
                            {QStringLiteral("rows_waiting_for_server"), upload.Waiting},
                            {QStringLiteral("rows_refused_by_server"), upload.Refused}});
    if (upload.Refused > 0)
        progress_.Message(RefusedRowsText(upload.Refused, upload.Refusal, UILanguage));
    if (upload.Waiting > 0) {
        QString text = Text("%1 rows sent, %2 rows wait for the result server; the next start of this station sends them",
                            "已发送 %1 行，%2 行等待上传到结果服务器；本工位下次启动时发送")
                           .arg(upload.Sent)
                           .arg(upload.Waiting);
        if (!upload.Problem.isEmpty())
            text += QStringLiteral(" (%1)").arg(upload.Problem);
        progress_.Message(text);
    } else if (upload.Sent > 0) {
        progress_.Note(Text("%1 rows sent to the result server", "已向结果服务器发送 %1 行").arg(upload.Sent));
    }
}

int RunnerSession::RunList()
{
    ListJob job(*link_, options_, progress_, stop_);
    return job.Run();
}

int RunnerSession::RunGoNoGo()
{
    GoNoGoJob job(*link_, options_, programFolder_, progress_, stop_);
    return job.Run();
}

int RunnerSession::RunBattery()
{
    BatteryJob job(*link_, options_, programFolder_, progress_, stop_);
    return job.Run();
}
