#pragma once
// The query window of a result kind: pick a file, a date-time range, see the rows; delete
// the rows shown or the whole file; preview or print the report; export the rows to a
// spreadsheet, a word-processor document or CSV where the operator chooses, open it and
// show where it went. Exports and the report's rows are made on a worker thread with a
// gauge (rows done of the total) and Cancel; meanwhile the window stays responsive and
// the controls that would change the rows or start more work are disabled.
// TQueryAutoTestForm and TQueryBattTestForm (their own headers) are this window for
// their kind. With the server back end chosen (ActiveResultStoreSettings when the window
// is made) the list offers the result sets on the server and a station filter; report,
// print and exports work on those rows as on a file's.

#include "results/ResultExport.h"
#include "results/ResultQuery.h"
#include "results/ResultReport.h"
#include "results/ResultStoreSettings.h"
#include "results/ResultTableModel.h"
#include "results/ResultWorkJob.h"

#include <QDialog>
#include <QTimer>

class QComboBox;
class QDateEdit;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimeEdit;

class ResultQueryForm : public QDialog {
    Q_OBJECT
public:
    ResultQueryForm(ResultKind kind, const QString& programFolder, QWidget* parent = nullptr);
    ~ResultQueryForm() override;

    // Captions, grid titles and column widths of the language (0 Chinese, 1 English);
    // the texts come from the installed translation.
    void ChangeLanguage(quint8 language);

    void Timer1Timer();
    void ButtonQueryClick();
    void bsComboBoxFileClick();
    // The station filter changed: the list of result sets is rebuilt and queried.
    void bsComboBoxStationClick();
    void ButtonDeleteClick();
    void ButtonDeleteFileClick();
    void ButtonPreviewClick();
    void ButtonPrintClick();
    void ButtonSaveToXLSClick();
    void ButtonSaveToDOCClick();
    void ButtonSaveToCSVClick();

    ResultKind Kind() const { return kind_; }
    bool OnServer() const { return store_.UsesServer(); }
    ResultQuery& Query() { return query_; }
    ResultTableModel& Model() { return *model_; }
    // The report of the rows shown, in the window's language.
    ReportTable CurrentReport() const;
    // The export file offered in the save dialog ("xlsx", "docx", "csv"): the kind's file
    // name in the folder of the last export (the temporary folder before the first).
    QString ExportPath(const QString& extension) const;
    // The file the last successful export wrote.
    QString LastExportPath() const { return lastExportPath_; }
    // Export or report work running on the worker thread; Wait blocks until it ended.
    bool WorkRunning() const { return job_.IsRunning(); }
    void WaitForWork() { job_.Wait(); }
    void ButtonExportCancelClick();
    // The rows shown as the exports write them.
    ExportSource ExportRows() const;
    // The window caption of the kind in the language.
    static QString Caption(ResultKind kind, quint8 language);
    // Creates the window of the kind, shows it modally centred on its owner with the
    // caption of the current language, and frees it when it closes. The test pages and
    // the main window open the query windows through this.
    static void ShowModal(ResultKind kind, const QString& programFolder, QWidget* owner);

    void done(int result) override;

protected:
    void changeEvent(QEvent* event) override;

private:
    // Why nothing is deleted: on the server a station deletes only its own rows.
    QString OnlyOwnRowsText() const;
    void BuildWindow();
    void Retranslate();
    bool CanReport() const;
    QString SelectedPath() const;
    // The station chosen in the filter; empty for all stations.
    QString SelectedStation() const;
    // Lists the server's stations and result sets (server back end).
    void FillServerLists();
    void ShowStoreProblem(const QString& text);
    void Export(const QString& extension);
    enum class WorkKind { None, Export, Preview, Print };
    void StartWork(WorkKind kind);
    void WorkProgress(int rowsDone, int rowCount);
    void WorkFinished();
    void SetWorking(bool working);

    ResultKind kind_;
    QString programFolder_;
    ResultStoreSettings store_;
    quint8 language_ = 1;
    ResultQuery query_;
    ResultTableModel* model_ = nullptr;
    QTimer Timer1;
    ResultWorkJob job_;
    WorkKind work_ = WorkKind::None;
    QString exportPath_;
    QString lastExportPath_;

    QLabel* bsSkinLabelSelectFile = nullptr;
    QComboBox* bsComboBoxFile = nullptr;
    QPushButton* ButtonDeleteFile = nullptr;
    QPushButton* ButtonSaveToXLS = nullptr;
    QPushButton* ButtonSaveToDOC = nullptr;
    QPushButton* ButtonSaveToCSV = nullptr;
    QLabel* bsSkinLabelStation = nullptr;
    QComboBox* bsComboBoxStation = nullptr;
    QLabel* LabelStoreProblem = nullptr;
    QLabel* bsSkinLabelFromDate = nullptr;
    QDateEdit* bsSkinDateEdit1 = nullptr;
    QTimeEdit* bsSkinTimeEdit1 = nullptr;
    QLabel* bsSkinLabelToDate = nullptr;
    QDateEdit* bsSkinDateEdit2 = nullptr;
    QTimeEdit* bsSkinTimeEdit2 = nullptr;
    QTableView* AdvStringGrid1 = nullptr;
    QPushButton* ButtonQuery = nullptr;
    QPushButton* ButtonDelete = nullptr;
    QPushButton* ButtonPreview = nullptr;
    QPushButton* ButtonPrint = nullptr;
    QLabel* LabelExportGauge = nullptr;
    QProgressBar* ExportGauge = nullptr;
    QPushButton* ButtonExportCancel = nullptr;
};
