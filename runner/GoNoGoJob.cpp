/*
 * Runs a saved Go/NoGo scheme without a window through AutoTestEngine, with this job implementing
 * the engine's host, console and result sink. Run builds the table model from the global TestPara,
 * connects handlers for link loss, stop signals, readings and repeat passes, starts the engine and
 * spins the event loop until the engine is idle or a save has failed. The callbacks record state
 * during the run: stored_ and saveResult_ for storage, passesJudged_ and failedPasses_ for repeat
 * passes. Run reads that state afterwards to choose the exit code and build the summary. model_
 * and engine_ exist only once Run has begun; the gauge callback checks for them, the other helpers
 * assume them.
 */
#include "runner/GoNoGoJob.h"

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "app/Waits.h"
#include "autotest/AutoTestEngine.h"
#include "autotest/TestTableModel.h"
#include "autotest/TestTableRules.h"
#include "control/LoadControl.h"
#include "link/LoadLink.h"
#include "results/ResultSchema.h"
#include "runner/RunnerLanguage.h"
#include "runner/RunnerProgress.h"
#include "runner/StopSignals.h"

#include <QJsonArray>
#include <QJsonObject>
#include <limits>

GoNoGoJob::GoNoGoJob(LoadLink& link, const RunnerOptions& options, const QString& programFolder,
                     RunnerProgress& progress, StopSignals& stop)
    : link_(link)
    , options_(options)
    , store_(programFolder)
    , progress_(progress)
    , stop_(stop)
{
    // The serial from --serial, empty when not given, goes to the store before any rows can reach
    // it.
    store_.SetSerial(options.serial);
}

GoNoGoJob::~GoNoGoJob()
{
    delete engine_;
    delete model_;
}

void GoNoGoJob::SetGaugeProgressPara(bool visible, double)
{
    // Returns when called before Run has built the engine and model, or while the global
    // AutoTestRunning flag is off.
    if (!visible || !engine_ || !model_ || !AutoTestRunning)
        return;
    const int step = engine_->SelectedStep();
    const qint64 elapsed = clock_.elapsed();
    // A repeating scheme without --loop runs until it is stopped: no time left to tell.
    const double remainingS = repeat_ && options_.loops == 0
                                  ? -1
                                  : std::max<qint64>(0, plannedMs_ * std::max(1, options_.loops) - elapsed) / 1000.0;
    // The pass shown is passesJudged_ + 1, so a plain run always reports pass 1.
    progress_.Step(QStringLiteral("gonogo"), step, model_->StepCount(), passesJudged_ + 1, elapsed / 1000.0, remainingS);
}

void GoNoGoJob::ApplyConsoleSetValue()
{
    LoadControl::Of(link_).ApplyConsoleSetValue();
}

QJsonObject GoNoGoJob::FailedStepDetail(int step) const
{
    // Item text is trimmed and upper-cased; the measured value and both limits go through
    // TestCellValue, while the text note in Run prints the raw cells.
    return {{QStringLiteral("step"), step},
            {QStringLiteral("item"), model_->Cell(step, TestColItem).trimmed().toUpper()},
            {QStringLiteral("value"), TestCellValue(model_->Cell(step, TestColActual))},
            {QStringLiteral("min"), TestCellValue(model_->Cell(step, TestColMin))},
            {QStringLiteral("max"), TestCellValue(model_->Cell(step, TestColMax))}};
}

QJsonArray GoNoGoJob::FailedSteps() const
{
    QJsonArray failed;
    // Steps are numbered from 1. Any step whose pass cell is not exactly "Pass" is listed, so a
    // step that was never reached, with an empty cell, also counts as failed.
    for (int step = 1; step <= model_->StepCount(); ++step)
        if (model_->Cell(step, TestColPass) != QLatin1String("Pass"))
            failed.append(step);
    return failed;
}

void GoNoGoJob::PassJudged()
{
    // Counted before recording, so pass numbers in failed_passes start at 1.
    ++passesJudged_;
    const QJsonArray failed = FailedSteps();
    if (!failed.isEmpty())
        failedPasses_.append(QJsonObject{{QStringLiteral("pass"), passesJudged_}, {QStringLiteral("failed_steps"), failed}});
    // The engine reads the option at the end of each pass: the last pass ends as a plain
    // run does (last row judged, input off, the console's value back).
    if (options_.loops > 0 && passesJudged_ >= options_.loops - 1)
        engine_->SetAutoTestRepeat(false);
}

SaveResult GoNoGoJob::StoreTestRows(const QString& databaseName, const QVector<AutoTestResultRow>& rows,
                                    const QDateTime& savedAt)
{
    // repeat_ stays true for the whole run, so any rows reaching here end the final plain pass;
    // stored_ stays false, and Saved is returned so the engine ends as after a good save.
    if (repeat_) {
        // The last pass of a repeating scheme: judged, and not stored, as on the page.
        PassJudged();
        return SaveResult::Saved;
    }
    stored_ = true;
    // The outcome is kept for the wait in Run, which stops waiting on a failed save, and for the
    // NotStored exit code.
    saveResult_ = store_.StoreTestRows(databaseName, rows, savedAt);
    return saveResult_;
}

QString GoNoGoJob::StepList(const QJsonArray& steps)
{
    QStringList numbers;
    for (const QJsonValue& step : steps)
        numbers << QString::number(step.toInt());
    // The separator follows the runner's language.
    return numbers.join(RunnerText(", ", "、"));
}

int GoNoGoJob::Run()
{
    model_ = new TestTableModel;
    // The step count comes from the global TestPara, and the stored columns are loaded into the
    // model before the engine sees it.
    model_->SetStepCount(TestPara.TestStepTotalIndex + 1);
    model_->LoadStoredColumns(TestPara);
    // The job is passed three times, once for each of the interfaces it implements.
    engine_ = new AutoTestEngine(link_, *model_, *this, this, this);
    repeat_ = TestPara.CheckAutoTestRepeat;
    // With --loop 1 a repeating scheme starts as a plain run, so its single pass ends in
    // StoreTestRows, where it is judged and not stored.
    engine_->SetAutoTestRepeat(repeat_ && options_.loops != 1);
    const QMetaObject::Connection passes = QObject::connect(engine_, &AutoTestEngine::repeatPassJudged, [this] { PassJudged(); });
    // --db wins over the scheme's own name, which is cleaned first; the shown path is only used in
    // messages and the summary.
    const QString database = options_.database.isEmpty() ? CleanDatabaseName(TestPara.TestDBName) : options_.database;
    engine_->SetDatabaseName(database);
    const QString file = ResultFileShownPath(ResultKind::AutoTest, database);
    // The verdict is the exit code and the summary, not the page's box.
    engine_->SetVerdictShown(false);
    // 200 ms plus each step's hold time from its delay cell; for example, three steps holding 1000
    // ms each plan 3200 ms per pass.
    plannedMs_ = 200;
    for (int step = 1; step <= model_->StepCount(); ++step)
        plannedMs_ += RunHoldMs(model_->Cell(step, TestColDelay));
    clock_.start();

    bool lost = false;
    // Loss counts only while the engine is active; lost is set before the stop so the exit code
    // reports LoadLost rather than a verdict.
    const QMetaObject::Connection watch = QObject::connect(&link_, &LoadLink::statusBarChanged, [&] {
        if (!CommOK && engine_->CurrentActivity() != AutoTestEngine::Activity::Idle) {
            lost = true;
            engine_->StopForClose();
        }
    });
    const QMetaObject::Connection stopping = QObject::connect(&stop_, &StopSignals::stopRequested, [&] {
        // As when the window closes: the input goes off, nothing more of the run is sent.
        engine_->StopForClose();
    });
    const QMetaObject::Connection readings = QObject::connect(&link_, &LoadLink::readingDecoded, [&](quint32) {
        progress_.Reading(LoadStatus.Voltage, LoadStatus.Current, LoadStatus.Power, clock_.elapsed() / 1000.0);
    });
    engine_->ButtonTestRunClick();
    // Checked right after the click: if the engine is still idle it never started, the wait is
    // skipped and the run ends as LoadLost.
    const bool started = engine_->CurrentActivity() != AutoTestEngine::Activity::Idle;
    // The run ends idle; a failed save leaves it waiting for Stop, as the window does.
    if (started)
        DelayMsUntilCondition(std::numeric_limits<int>::max(), [&] {
            return engine_->CurrentActivity() == AutoTestEngine::Activity::Idle ||
                   (stored_ && saveResult_ != SaveResult::Saved);
        });
    if (engine_->CurrentActivity() != AutoTestEngine::Activity::Idle)
        engine_->ButtonTestStopClick();   // after a failed save: input off, the console's value
    // The handlers capture local variables such as lost by reference, so they must be disconnected
    // before Run returns.
    QObject::disconnect(watch);
    QObject::disconnect(stopping);
    QObject::disconnect(passes);
    QObject::disconnect(readings);

    const QJsonArray failedSteps = FailedSteps();
    int code = RunnerExit::Done;
    QString result = QStringLiteral("passed");
    // Order sets precedence: a stop signal outranks a lost link, a lost link outranks any verdict,
    // and storage is checked only for a plain run before its step verdict.
    if (stop_.StopRequested()) {
        code = RunnerExit::Interrupted;
        result = QStringLiteral("interrupted");
        progress_.Message(RunnerText("stopped by a signal at step %1; the input is off and the load handed back",
                                     "在步骤 %1 被信号停止；输入已关闭，负载已交还")
                              .arg(engine_->SelectedStep()));
    } else if (lost || !started || !CommOK) {
        code = RunnerExit::LoadLost;
        result = QStringLiteral("load lost");
        progress_.Message(RunnerText("the load was lost at step %1", "在步骤 %1 与负载的连接中断").arg(engine_->SelectedStep()));
    } else if (repeat_) {
        if (!failedPasses_.isEmpty()) {
            code = RunnerExit::Failed;
            result = QStringLiteral("failed");
        }
    } else if (!stored_ || saveResult_ != SaveResult::Saved) {
        code = RunnerExit::NotStored;
        result = QStringLiteral("not stored");
        progress_.Message(RunnerText("the results could not be stored in %1", "结果无法保存到 %1").arg(file));
    } else if (!engine_->AllPassed()) {
        code = RunnerExit::Failed;
        result = QStringLiteral("failed");
    }
    // Only a run that reached a verdict lists failed steps; an interrupted or lost run has
    // unreached steps that FailedSteps would also list.
    const bool verdict = code == RunnerExit::Done || code == RunnerExit::Failed;
    // Each failed step with what was measured and its limits (a verdict: not with --quiet).
    QJsonArray failedDetails;
    // Repeating schemes report failures per pass in failedPasses_ instead of per step.
    if (verdict && !repeat_) {
        for (const QJsonValue& step : failedSteps) {
            const QJsonObject detail = FailedStepDetail(step.toInt());
            failedDetails.append(detail);
            progress_.Note(RunnerText("step %1 failed: %2 = %3, limits %4 … %5", "步骤 %1 未通过：%2 = %3，范围 %4 … %5")
                               .arg(step.toInt())
                               .arg(detail.value(QStringLiteral("item")).toString(),
                                    model_->Cell(step.toInt(), TestColActual), model_->Cell(step.toInt(), TestColMin),
                                    model_->Cell(step.toInt(), TestColMax)));
        }
    }
    QString details;
    // The detail line shown with the summary: pass counts for a repeating scheme, the failed steps
    // and file for a verdict, else just the step count.
    if (repeat_)
        details = RunnerText("%1 passes, %2 failed, nothing stored (repeating scheme)",
                             "%1 遍，%2 遍不合格，不保存（循环方案）")
                      .arg(passesJudged_).arg(failedPasses_.size());
    else if (verdict && !failedSteps.isEmpty())
        details = RunnerText("%1 steps, failed: %2, rows in %3", "%1 步，未通过：%2，结果在 %3")
                      .arg(model_->StepCount()).arg(StepList(failedSteps), file);
    else if (verdict)
        details = RunnerText("%1 steps, rows in %2", "%1 步，结果在 %2").arg(model_->StepCount()).arg(file);
    else
        details = RunnerText("%1 steps", "%1 步").arg(model_->StepCount());
    QJsonObject summary{{QStringLiteral("job"), QStringLiteral("gonogo")},
                        {QStringLiteral("result"), result},
                        {QStringLiteral("exit_code"), code},
                        {QStringLiteral("steps"), model_->StepCount()},
                        {QStringLiteral("elapsed_s"), clock_.elapsed() / 1000.0}};
    if (repeat_) {
        // Nothing is stored in repeat mode; each judged pass is told.
        summary.insert(QStringLiteral("repeat"), true);
        summary.insert(QStringLiteral("passes"), passesJudged_);
        summary.insert(QStringLiteral("failed_passes"), failedPasses_);
    } else {
        // failed_steps is filled only for Failed and NotStored runs; for the others it is an empty
        // array.
        summary.insert(QStringLiteral("failed_steps"),
                       code == RunnerExit::Failed || code == RunnerExit::NotStored ? failedSteps : QJsonArray());
        if (!failedDetails.isEmpty())
            summary.insert(QStringLiteral("failed"), failedDetails);
        summary.insert(QStringLiteral("database"), file);
    }
    progress_.Summary(summary, details);
    return code;
}
