// The result store chosen in syscfg.ini joined to the main window: with the server back
// end an uploader copies the local rows to the server in the background, and the status
// bar says whether the server is reachable, how many rows still wait, the last problem in
// words and the rows the server refused (its tooltip holds the server's whole answer).
#include "app/DataStru.h"
#include "results/ResultStoreSettings.h"
#include "results/ResultServer.h"
#include "results/ResultUploader.h"
#include "results/UploadEngine.h"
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
    // The problem's first sentence is its plain words (the tooltip holds the rest and the
    // server's own); "cannot be reached" says no more than "not reachable" does.
    QString words = problem.section(QLatin1Char('\n'), 0, 0);
    for (const QString& aside : {QStringLiteral(" ("), QStringLiteral("（")})
        words = words.section(aside, 0, 0);
    if (problem.startsWith(ServerFailureText(ServerFailure::Unreachable, QString(), language).section(QLatin1Char('\n'), 0, 0)))
        words.clear();
    QString text;
    if (!resultUploader_->Checked()) {
        text = waiting == 0 ? tr("Result server: checking the connection")
                            : tr("Result server: checking the connection, %1 rows waiting").arg(waiting);
    } else if (!resultUploader_->Reachable()) {
        text = waiting == 0 ? tr("Result server: not reachable") : tr("Result server: not reachable, %1 rows waiting").arg(waiting);
        if (!words.isEmpty())
            text += QStringLiteral(" – ") + words;
    } else {
        text = waiting == 0 ? tr("Result server: all rows uploaded")
             : waiting == 1 ? tr("Result server: 1 row waiting")
                            : tr("Result server: %1 rows waiting").arg(waiting);
        if (!words.isEmpty())
            text += QStringLiteral(" – ") + words;
    }
    const QString refused = RefusedRowsText(resultUploader_->RefusedRows(), resultUploader_->LastRefusal(), language);
    if (!refused.isEmpty())
        text += QStringLiteral(" · ") + refused;
    const QString clear = resultUploader_->Unencrypted() ? UnencryptedText(resultUploader_->Settings(), language) : QString();
    if (!clear.isEmpty())
        text += QStringLiteral(" · ") + tr("not encrypted");
    LabelStatusBarResults->setText(text);
    LabelStatusBarResults->setAccessibleName(text);
    QStringList tip;
    if (!problem.isEmpty())
        tip << problem;
    if (!refused.isEmpty())
        tip << refused;
    if (!clear.isEmpty())
        tip << clear;
    LabelStatusBarResults->setToolTip(tip.join(QLatin1Char('\n')));
}
