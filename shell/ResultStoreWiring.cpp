// The result store chosen in syscfg.ini joined to the main window: with the server back
// end an uploader copies the local rows to the server in the background, and the status
// bar says how many rows still wait (its tooltip says why, when the server is away).
#include "app/DataStru.h"
#include "results/ResultStoreSettings.h"
#include "results/ResultUploader.h"
#include "shell/MainForm_unit.h"
#include "shell/ResultStoreSettingsGroup.h"

#include <QStatusBar>

SysConfigGroup* TMainForm::CreateResultStoreSettingsGroup(QWidget* parent)
{
    return new ResultStoreSettingsGroup([this](const ResultStoreSettings& settings) { ApplyResultStoreSettings(settings); },
                                        parent);
}

void TMainForm::ApplyResultStoreSettings()
{
    ApplyResultStoreSettings(ReadResultStoreSettings(IniPath));
}

void TMainForm::ApplyResultStoreSettings(const ResultStoreSettings& settings)
{
    SetActiveResultStoreSettings(settings);
    // The running uploader is kept when it already serves these settings.
    const bool unchanged = settings.UsesServer() ? resultUploader_ && resultUploader_->Settings() == settings
                                                 : resultUploader_ == nullptr;
    if (unchanged)
        return;
    delete resultUploader_;
    resultUploader_ = nullptr;
    if (settings.UsesServer()) {
        resultUploader_ = new ResultUploader(programFolder_, settings, this);
        connect(resultUploader_, &ResultUploader::waitingRowsChanged, this, &TMainForm::RefreshResultStoreStatus);
        connect(resultUploader_, &ResultUploader::problemChanged, this, &TMainForm::RefreshResultStoreStatus);
        if (!LabelStatusBarResults) {
            LabelStatusBarResults = new QLabel(this);
            LabelStatusBarResults->setObjectName(QStringLiteral("LabelStatusBarResults"));
            statusBar()->addWidget(LabelStatusBarResults, 1);
        }
        resultUploader_->Start();
    }
    RefreshResultStoreStatus();
}

void TMainForm::RefreshResultStoreStatus()
{
    if (!LabelStatusBarResults)
        return;
    LabelStatusBarResults->setVisible(resultUploader_ != nullptr);
    if (!resultUploader_)
        return;
    // The language the window shows (the start-up applies it before the uploader exists).
    const quint8 language = AppliedLanguage <= 1 ? AppliedLanguage : UILanguage;
    const int waiting = resultUploader_->WaitingRows();
    const QString problem = resultUploader_->Problem(language);
    QString text;
    if (language == 0)
        text = waiting == 0 ? QStringLiteral("结果服务器：已全部上传") : QStringLiteral("结果服务器：%1 行待上传").arg(waiting);
    else
        text = waiting == 0 ? QStringLiteral("Result server: all rows uploaded")
             : waiting == 1 ? QStringLiteral("Result server: 1 row waiting")
                            : QStringLiteral("Result server: %1 rows waiting").arg(waiting);
    if (!problem.isEmpty())
        text += language == 0 ? QStringLiteral("（上传失败，稍后重试）") : QStringLiteral(" (upload failing, retrying)");
    LabelStatusBarResults->setText(text);
    LabelStatusBarResults->setAccessibleName(text);
    LabelStatusBarResults->setToolTip(problem);
}
