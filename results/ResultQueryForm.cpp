/*
 * Shows the stored results of one kind, from a local file in the kind's result folder or from a
 * result set on the result server with a station filter, limited to a chosen date-time range. The
 * rows appear in a table view over ResultTableModel, which reads the open ResultQuery. The
 * constructor builds the widgets and starts the single-shot Timer1. When it fires, the file or set
 * list is filled and the first query runs. List choices and the Query button call
 * ButtonQueryClick, which reopens query_ and reloads the model. Export, preview and print hand the
 * query's source and ids to job_, which runs off the GUI thread; its progress and finished signals
 * drive the gauge and WorkFinished.
 */
#include "results/ResultQueryForm.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Utils.h"
#include "results/ExportDestination.h"
#include "results/QueryAutoTestForm_Unit.h"
#include "results/QueryBattTestForm_Unit.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <memory>

namespace {
// Grid column widths in pixels, by language (0 Chinese, 1 English); the last is hidden.
const QVector<int> kAutoTestWidths[2] = {{30, 120, 60, 60, 60, 60, 60, 60, 60, 60, 0},
                                         {30, 120, 60, 60, 60, 66, 60, 60, 57, 57, 0}};
// Battery grid: number, date-time, three readings and the trailing hidden column, six entries to
// match the six headers Retranslate builds for this kind without a station column.
const QVector<int> kBatteryWidths = {50, 165, 110, 110, 110, 0};

// Any language other than 0 gives the English text, so a value such as 2 still yields English,
// matching the 0-or-1 clamp in ChangeLanguage.
QString Pick(quint8 language, const char* chinese, const char* english)
{
    return language == 0 ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

// Keeps the wait cursor up while a long piece of work runs.
struct BusyCursor {
    // setOverrideCursor stacks, so each constructor is paired with one restore in the destructor;
    // the cursor comes back on every return path, early returns included.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};
} // namespace

ResultQueryForm::ResultQueryForm(ResultKind kind, const QString& programFolder, QWidget* parent)
    : QDialog(parent), kind_(kind), programFolder_(programFolder), store_(ActiveResultStoreSettings()), query_(kind)
{
    setObjectName(kind == ResultKind::AutoTest ? QStringLiteral("TQueryAutoTestForm")
                                               : QStringLiteral("TQueryBattTestForm"));
    // Fixed size, no minimise or maximise; closed by its close button or Esc.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The model must exist before BuildWindow, which gives it to the grid and asks it for
    // HiddenColumn; it is parented to the dialog, so Qt deletes it. It reads its rows from query_.
    model_ = new ResultTableModel(query_, store_.UsesServer(), this);
    // The date and time edits are created here, so the default range can only be set after this
    // call.
    BuildWindow();
    // The default range is today, the whole day.
    bsSkinDateEdit1->setDate(QDate::currentDate());
    bsSkinDateEdit2->setDate(QDate::currentDate());
    bsSkinTimeEdit1->setTime(QTime(0, 0, 0));
    // Ending at 23:59:59 keeps rows stamped in the last second of the day inside the default
    // range.
    bsSkinTimeEdit2->setTime(QTime(23, 59, 59));
    Timer1.setObjectName(QStringLiteral("Timer1"));
    // Single shot: the first listing and query run from the event loop 100 ms later, after the
    // dialog has been shown. ButtonDeleteFileClick restarts the same timer to list the files or
    // sets again.
    Timer1.setSingleShot(true);
    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &ResultQueryForm::Timer1Timer);
    Timer1.start();
    // Called last, because Retranslate sets texts and column widths on widgets that must already
    // exist; until then language_ keeps its default of 1.
    ChangeLanguage(UILanguage);
}

ResultQueryForm::~ResultQueryForm() = default;

void ResultQueryForm::BuildWindow()
{
    // autoDefault is off on every button made here, so Enter triggers only ButtonQuery, the one
    // set as default below.
    auto makeButton = [this](const char* name) {
        auto* button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setAutoDefault(false);
        return button;
    };
    auto makeLabel = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    bsSkinLabelSelectFile = makeLabel("bsSkinLabelSelectFile");
    bsComboBoxFile = new QComboBox(this);
    bsComboBoxFile->setObjectName(QStringLiteral("bsComboBoxFile"));
    bsComboBoxFile->setMinimumWidth(200);
    bsSkinLabelSelectFile->setBuddy(bsComboBoxFile);
    ButtonDeleteFile = makeButton("ButtonDeleteFile");
    ButtonSaveToXLS = makeButton("ButtonSaveToXLS");
    ButtonSaveToDOC = makeButton("ButtonSaveToDOC");
    ButtonSaveToCSV = makeButton("ButtonSaveToCSV");
    bsSkinLabelStation = makeLabel("bsSkinLabelStation");
    bsComboBoxStation = new QComboBox(this);
    bsComboBoxStation->setObjectName(QStringLiteral("bsComboBoxStation"));
    bsComboBoxStation->setMinimumWidth(160);
    bsSkinLabelStation->setBuddy(bsComboBoxStation);
    LabelStoreProblem = makeLabel("LabelStoreProblem");
    LabelStoreProblem->setWordWrap(true);
    LabelStoreProblem->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Stays hidden until ShowStoreProblem is given a non-empty text.
    LabelStoreProblem->hide();
    // The station filter exists only for the server's rows.
    bsSkinLabelStation->setVisible(store_.UsesServer());
    bsComboBoxStation->setVisible(store_.UsesServer());

    bsSkinLabelFromDate = makeLabel("bsSkinLabelFromDate");
    bsSkinLabelToDate = makeLabel("bsSkinLabelToDate");
    auto makeDate = [this](const char* name) {
        auto* edit = new QDateEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
        // The width fits the widest date text plus 48 px for the calendar popup button and the
        // frame.
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 48);
        return edit;
    };
    auto makeTime = [this](const char* name) {
        auto* edit = new QTimeEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00:00:00")) + 40);
        return edit;
    };
    bsSkinDateEdit1 = makeDate("bsSkinDateEdit1");
    bsSkinTimeEdit1 = makeTime("bsSkinTimeEdit1");
    bsSkinDateEdit2 = makeDate("bsSkinDateEdit2");
    bsSkinTimeEdit2 = makeTime("bsSkinTimeEdit2");
    bsSkinLabelFromDate->setBuddy(bsSkinDateEdit1);
    bsSkinLabelToDate->setBuddy(bsSkinDateEdit2);

    AdvStringGrid1 = new QTableView(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setModel(model_);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setWordWrap(false);
    AdvStringGrid1->verticalHeader()->hide();
    // Every row the same height: the view never measures rows, so huge results stay fast.
    AdvStringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(22);
    AdvStringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    AdvStringGrid1->horizontalHeader()->setHighlightSections(false);
    // The trailing column has an empty title and is never shown. The column just before it is
    // stretched on the next line.
    AdvStringGrid1->setColumnHidden(model_->HiddenColumn(), true);
    // The last shown column takes what the window has to spare, so the grid has no gap.
    AdvStringGrid1->horizontalHeader()->setSectionResizeMode(model_->HiddenColumn() - 1, QHeaderView::Stretch);
    AdvStringGrid1->setMinimumHeight(340);

    ButtonQuery = makeButton("ButtonQuery");
    ButtonQuery->setDefault(true);   // Enter in the date and time fields queries
    ButtonDelete = makeButton("ButtonDelete");
    ButtonPreview = makeButton("ButtonPreview");
    ButtonPrint = makeButton("ButtonPrint");

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(bsSkinLabelStation);
    fileRow->addWidget(bsComboBoxStation);
    fileRow->addWidget(bsSkinLabelSelectFile);
    fileRow->addWidget(bsComboBoxFile, 1);
    fileRow->addWidget(ButtonDeleteFile);
    fileRow->addSpacing(16);
    fileRow->addWidget(ButtonSaveToXLS);
    fileRow->addWidget(ButtonSaveToDOC);
    fileRow->addWidget(ButtonSaveToCSV);
    auto* rangeRow = new QHBoxLayout;
    rangeRow->addWidget(bsSkinLabelFromDate);
    rangeRow->addWidget(bsSkinDateEdit1);
    rangeRow->addWidget(bsSkinTimeEdit1);
    rangeRow->addSpacing(24);
    rangeRow->addWidget(bsSkinLabelToDate);
    rangeRow->addWidget(bsSkinDateEdit2);
    rangeRow->addWidget(bsSkinTimeEdit2);
    rangeRow->addStretch(1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    // The four action buttons sit right-aligned behind the stretch.
    for (QPushButton* b : {ButtonQuery, ButtonDelete, ButtonPreview, ButtonPrint})
        buttonRow->addWidget(b);
    // The gauge of export and report work, with its Cancel; shown while work runs.
    LabelExportGauge = makeLabel("LabelExportGauge");
    ExportGauge = new QProgressBar(this);
    ExportGauge->setObjectName(QStringLiteral("ExportGauge"));
    ExportGauge->setTextVisible(false);
    ButtonExportCancel = makeButton("ButtonExportCancel");
    auto* gaugeRow = new QHBoxLayout;
    gaugeRow->addWidget(LabelExportGauge);
    gaugeRow->addWidget(ExportGauge, 1);
    gaugeRow->addWidget(ButtonExportCancel);
    // The gauge row starts hidden; SetWorking shows it only while a job runs.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelExportGauge, ExportGauge, ButtonExportCancel})
        w->setVisible(false);
    // The row keeps its height while hidden, so the window does not jump.
    for (QWidget* w : std::initializer_list<QWidget*>{LabelExportGauge, ExportGauge, ButtonExportCancel}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(fileRow);
    outer->addLayout(rangeRow);
    outer->addWidget(LabelStoreProblem);
    outer->addWidget(AdvStringGrid1, 1);
    outer->addLayout(gaugeRow);
    outer->addLayout(buttonRow);
    // With SetFixedSize the dialog takes the layout's size hint and cannot be resized. The minimum
    // width Retranslate sets on the grid therefore decides how wide the dialog is.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonQuery, &QPushButton::clicked, this, &ResultQueryForm::ButtonQueryClick);
    // activated fires only on a choice by the user, not on setCurrentIndex. The index changes made
    // by FillServerLists and Timer1Timer therefore start no extra query.
    connect(bsComboBoxFile, &QComboBox::activated, this, &ResultQueryForm::bsComboBoxFileClick);
    connect(bsComboBoxStation, &QComboBox::activated, this, &ResultQueryForm::bsComboBoxStationClick);
    connect(ButtonDelete, &QPushButton::clicked, this, &ResultQueryForm::ButtonDeleteClick);
    connect(ButtonDeleteFile, &QPushButton::clicked, this, &ResultQueryForm::ButtonDeleteFileClick);
    connect(ButtonPreview, &QPushButton::clicked, this, &ResultQueryForm::ButtonPreviewClick);
    connect(ButtonPrint, &QPushButton::clicked, this, &ResultQueryForm::ButtonPrintClick);
    connect(ButtonSaveToXLS, &QPushButton::clicked, this, &ResultQueryForm::ButtonSaveToXLSClick);
    connect(ButtonSaveToDOC, &QPushButton::clicked, this, &ResultQueryForm::ButtonSaveToDOCClick);
    connect(ButtonSaveToCSV, &QPushButton::clicked, this, &ResultQueryForm::ButtonSaveToCSVClick);
    connect(ButtonExportCancel, &QPushButton::clicked, this, &ResultQueryForm::ButtonExportCancelClick);
    // progress redraws the gauge; finished restores the controls and acts on the job's result.
    connect(&job_, &ResultWorkJob::progress, this, &ResultQueryForm::WorkProgress);
    connect(&job_, &ResultWorkJob::finished, this, &ResultQueryForm::WorkFinished);
}

QString ResultQueryForm::Caption(ResultKind kind, quint8 language)
{
    return kind == ResultKind::AutoTest ? Pick(language, "查询打印", "Query and Report")
                                        : Pick(language, "电池测试查询打印", "Battery Test Query and Report");
}

void ResultQueryForm::ShowModal(ResultKind kind, const QString& programFolder, QWidget* owner)
{
    // The unique_ptr deletes the form when exec returns, so it does not stay alive as a child of
    // the owner. Both subclasses are used through the base type.
    std::unique_ptr<ResultQueryForm> form;
    if (kind == ResultKind::AutoTest)
        form = std::make_unique<TQueryAutoTestForm>(programFolder, owner);
    else
        form = std::make_unique<TQueryBattTestForm>(programFolder, owner);
    form->setWindowTitle(Caption(kind, UILanguage));
    form->exec();
}

void ResultQueryForm::ChangeLanguage(quint8 language)
{
    // Any nonzero value becomes 1, which keeps the kAutoTestWidths index within 0..1.
    language_ = language == 0 ? 0 : 1;
    // Repainting is held off, so the many text and width changes in Retranslate show at once.
    setUpdatesEnabled(false);
    Retranslate();
    setUpdatesEnabled(true);
}

void ResultQueryForm::changeEvent(QEvent* event)
{
    // A LanguageChange follows the installation of a translator. The language is taken from the
    // global UILanguage here, whereas ChangeLanguage takes it from its argument.
    if (event->type() == QEvent::LanguageChange) {
        language_ = UILanguage == 0 ? 0 : 1;
        Retranslate();
    }
    QDialog::changeEvent(event);
}

void ResultQueryForm::Retranslate()
{
    setWindowTitle(Caption(kind_, language_));
    bsSkinLabelSelectFile->setText(store_.UsesServer() ? tr(" Result Set") : tr(" Select File"));
    bsSkinLabelStation->setText(tr(" Station"));
    bsComboBoxStation->setAccessibleName(tr(" Station").trimmed());
    // Item 0 is the "all stations" entry; it exists only after FillServerLists has run.
    if (bsComboBoxStation->count() > 0)
        bsComboBoxStation->setItemText(0, tr("All stations"));
    bsSkinLabelFromDate->setText(tr(" Begin Date"));
    bsSkinLabelToDate->setText(tr(" End Date"));
    ButtonDeleteFile->setText(tr(" Delete Table"));
    ButtonSaveToXLS->setText(tr("Save To Excel"));
    ButtonSaveToDOC->setText(tr("Save To Word"));
    ButtonSaveToCSV->setText(tr("Save To CSV"));
    ButtonQuery->setText(tr(" Query"));
    ButtonDelete->setText(tr(" Delete Record"));
    ButtonPreview->setText(tr(" Preview"));
    ButtonPrint->setText(tr(" Print"));
    // These texts follow language_ through literals rather than tr, so they change with
    // ChangeLanguage even when no translation is installed.
    ButtonExportCancel->setText(language_ == 0 ? QStringLiteral("取消") : QStringLiteral("Cancel"));
    ExportGauge->setAccessibleName(language_ == 0 ? QStringLiteral("导出进度") : QStringLiteral("Export progress"));
    // If a job is running, the gauge label is drawn again in the new language with the job's
    // current counts.
    if (job_.IsRunning())
        WorkProgress(job_.RowsDone(), job_.RowCount());
    bsComboBoxFile->setAccessibleName(bsSkinLabelSelectFile->text().trimmed());
    bsSkinDateEdit1->setAccessibleName(tr(" Begin Date").trimmed());
    bsSkinTimeEdit1->setAccessibleName(tr("Begin Time"));
    bsSkinDateEdit2->setAccessibleName(tr(" End Date").trimmed());
    bsSkinTimeEdit2->setAccessibleName(tr("End Time"));
    AdvStringGrid1->setAccessibleName(tr("Records"));

    QStringList headers{tr("No."), tr("DateTime")};
    QVector<int> widths;
    if (kind_ == ResultKind::AutoTest) {
        headers << tr("Test Mode") << tr("Set Value") << tr("Meas. Item") << tr("Actual Value") << tr("Max")
                << tr("Min") << tr("Delay(S)") << tr("Pass");
        // language_ is 0 or 1 here, so the index stays within the two width sets.
        widths = kAutoTestWidths[language_];
    } else {
        headers << tr("Voltage(V)") << tr("Current(A)") << tr("Capacity(AH)");
        widths = kBatteryWidths;
    }
    if (model_->WithStation()) {
        headers << tr("Station");
        // The station column goes just before the trailing hidden one. Battery
        // {50,165,110,110,110,0} becomes {50,165,110,110,110,100,0}, in the same order as the
        // headers, where "Station" is added before the empty last title.
        widths.insert(widths.size() - 1, 100);
    }
    // The empty title of the hidden column, which keeps headers and widths the same length.
    headers << QString();
    model_->SetHeaders(headers);
    // The widths are those of the original layout; where this system's font needs more
    // room for a title, a date-time or a reading, the column grows so nothing is cut.
    const QFontMetrics cellMetrics(AdvStringGrid1->font());
    QFont headerFont = AdvStringGrid1->horizontalHeader()->font();
    headerFont.setBold(true);
    const QFontMetrics headerMetrics(headerFont);
    int total = 0;
    // A width of 0 marks the hidden column, which is skipped. Column 0 is sized for a six-digit
    // number, column 1 for a full date-time, and the rest for a signed reading. needed is the
    // larger of the bold title and the sample plus 12 px. For example, a title measuring 105 px
    // needs 117 px, so a 110 px column grows to 117 px.
    for (int c = 0; c < widths.size(); ++c) {
        if (widths[c] == 0)
            continue;
        const QString sample = c == 0 ? QStringLiteral("000000")
                             : c == 1 ? QStringLiteral("0000-00-00 00:00:00")
                                      : QStringLiteral("-0000.00000");
        const int needed = qMax(headerMetrics.horizontalAdvance(headers[c]), cellMetrics.horizontalAdvance(sample)) + 12;
        AdvStringGrid1->setColumnWidth(c, qMax(widths[c], needed));
        // The width is read back from the view rather than taken from the computed value, and the
        // sum sets the grid's minimum width below.
        total += AdvStringGrid1->columnWidth(c);
    }
    // Room for every column, the frame and the vertical scroll bar.
    AdvStringGrid1->setMinimumWidth(total + 2 * AdvStringGrid1->frameWidth()
                                    + AdvStringGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2);
}

// An empty result means nothing is chosen; the query, delete, export and report handlers all test
// for it. Locally, the file name shown is joined to the kind's result folder.
QString ResultQueryForm::SelectedPath() const
{
    if (bsComboBoxFile->currentIndex() < 0)
        return {};
    // On the server the chosen result set stands for the file.
    if (store_.UsesServer())
        return bsComboBoxFile->currentText();
    return QDir(ResultFolderPath(programFolder_, kind_)).filePath(bsComboBoxFile->currentText());
}

// The result is passed to OpenServer and ResultSetNames; an empty string applies no station
// filter.
QString ResultQueryForm::SelectedStation() const
{
    // Item 0 is "all stations"; the others carry their names as data.
    return bsComboBoxStation->currentIndex() > 0 ? bsComboBoxStation->currentData().toString() : QString();
}

// An empty text hides the label, so a successful open clears an earlier problem.
void ResultQueryForm::ShowStoreProblem(const QString& text)
{
    LabelStoreProblem->setText(text);
    LabelStoreProblem->setVisible(!text.isEmpty());
}

// The chosen station and set are remembered before both lists are cleared and restored by name
// afterwards. A station that has gone falls back to item 0 (all stations). A set that has gone
// falls back to the first set, or to no selection when the list is empty. If the server cannot be
// opened, only the "all stations" item remains and the problem text is shown.
void ResultQueryForm::FillServerLists()
{
    // Opening the server and listing its stations and sets may take a while, so the wait cursor is
    // shown until the method returns.
    BusyCursor busy;
    const QString station = SelectedStation();
    const QString set = bsComboBoxFile->currentText();
    bsComboBoxStation->clear();
    bsComboBoxFile->clear();
    bsComboBoxStation->addItem(tr("All stations"));
    ResultServer server(store_);
    if (!server.Open(false)) {
        ShowStoreProblem(server.ProblemText(UILanguage));
        return;
    }
    ShowStoreProblem(QString());
    // The lists stay empty, but the problem label has already been cleared, so an empty server is
    // not reported as a problem.
    if (server.SchemaVersion() <= 0)
        return;   // no rows stored yet
    for (const QString& name : server.Stations(kind_))
        bsComboBoxStation->addItem(name, name);
    const int stationIndex = station.isEmpty() ? 0 : bsComboBoxStation->findData(station);
    bsComboBoxStation->setCurrentIndex(qMax(0, stationIndex));
    // This runs after the station index has been restored, so the sets listed are those of the
    // station that ends up selected.
    bsComboBoxFile->addItems(server.ResultSetNames(kind_, SelectedStation()));
    const int setIndex = bsComboBoxFile->findText(set);
    bsComboBoxFile->setCurrentIndex(setIndex >= 0 ? setIndex : (bsComboBoxFile->count() > 0 ? 0 : -1));
}

void ResultQueryForm::bsComboBoxStationClick()
{
    FillServerLists();
    // ButtonQueryClick returns early when nothing is selected and leaves the grid untouched.
    // Closing the query and reloading the model here is what empties the grid when the station has
    // no sets.
    if (bsComboBoxFile->count() == 0) {
        query_.Close();
        model_->Reload();
    }
    ButtonQueryClick();
}

void ResultQueryForm::Timer1Timer()
{
    Timer1.stop();
    if (store_.UsesServer()) {
        bsComboBoxFile->setCurrentIndex(-1);
        FillServerLists();
        if (bsComboBoxFile->count() > 0)
            bsComboBoxFile->setCurrentIndex(0);
    } else {
        bsComboBoxFile->clear();
        // Local back end: the list is rebuilt from the files ListResultFiles finds for the kind.
        bsComboBoxFile->addItems(ResultQuery::ListResultFiles(programFolder_, kind_));
    }
    bsComboBoxFile->setCurrentIndex(bsComboBoxFile->count() > 0 ? 0 : -1);
    // An empty list makes ButtonQueryClick return at once, so the grid is emptied here instead.
    if (bsComboBoxFile->count() == 0) {
        query_.Close();
        model_->Reload();
    }
    ButtonQueryClick();
}

void ResultQueryForm::bsComboBoxFileClick()
{
    ButtonQueryClick();
}

// Without a selection nothing happens, and the grid keeps its rows. A failed local open shows no
// message; only the server path reports its error in the problem label. In both cases the model is
// reloaded, so the grid shows the empty result.
void ResultQueryForm::ButtonQueryClick()
{
    const QString path = SelectedPath();
    if (path.isEmpty())
        return;
    BusyCursor busy;
    // Opened anew for every query, so a file replaced or deleted meanwhile is seen as it
    // is now; one that cannot be opened (gone, not a database) shows as an empty result.
    query_.Close();
    if (store_.UsesServer()) {
        ShowStoreProblem(query_.OpenServer(store_, path, SelectedStation()) ? QString() : query_.LastError());
    } else {
        query_.Open(path);
    }
    if (query_.IsOpen()) {
        // Each bound is built from the date and the time as "HH:mm:ss" text by RangeBoundText.
        const QString lower = RangeBoundText(bsSkinDateEdit1->date(), bsSkinTimeEdit1->time().toString(QStringLiteral("HH:mm:ss")));
        const QString upper = RangeBoundText(bsSkinDateEdit2->date(), bsSkinTimeEdit2->time().toString(QStringLiteral("HH:mm:ss")));
        query_.Select(lower, upper);
    }
    model_->Reload();
}

// Nothing happens when no rows are shown. On the server, the confirmation shows the counts first.
// The delete runs under the wait cursor, and the query is then run again, so the grid shows what
// is left, or the unchanged rows after a failure.
void ResultQueryForm::ButtonDeleteClick()
{
    if (query_.RowCount() == 0)
        return;
    const bool autoTest = kind_ == ResultKind::AutoTest;
    QString question = autoTest
        ? Pick(UILanguage, "删除自动测试数据不可恢复！\n是否继续？",
               "The deleted autotest data cannot be recovered.\nDo you want to continue?")
        : Pick(UILanguage, "删除电池测试数据不可恢复！\n是否继续？",
               "The deleted battery test data cannot be recovered.\nDo you want to continue?");
    if (query_.OnServer()) {
        // On the shared server a station deletes its own rows only.
        const int own = query_.CountFoundOf(store_.Station);
        if (own == 0) {
            ShowMessage(MessageKind::Information, OnlyOwnRowsText());
            return;
        }
        // The placeholders are filled in order: %1 the rows shown, %2 the station, %3 its own
        // rows. With 120 rows shown and 45 of this station, the English text begins "45 of the 120
        // rows shown".
        question = Pick(UILanguage, "将从结果服务器删除所显示的 %1 行中属于本工位“%2”的 %3 行；其他工位的行和本机文件保留。\n删除不可恢复！是否继续？",
                        "%3 of the %1 rows shown will be deleted from the result server: the rows of this station (%2). "
                        "Rows of other stations and the local files stay.\nThis cannot be undone. Do you want to continue?")
                       .arg(query_.RowCount())
                       .arg(store_.Station)
                       .arg(own);
    }
    if (ShowMessage(MessageKind::Confirmation, question) != MessageAnswer::Yes)
        return;
    bool deleted = false;
    {
        // The braces end the wait cursor before a possible error box, so the box does not open
        // under the busy cursor.
        BusyCursor busy;
        deleted = query_.DeleteFound(store_.Station);
    }
    if (!deleted)
        ShowMessage(MessageKind::Error, Pick(UILanguage, "删除记录失败，没有记录被删除：\n", "Deleting the records failed; no record was deleted:\n")
                                            + query_.LastError());
    ButtonQueryClick();
}

QString ResultQueryForm::OnlyOwnRowsText() const
{
    return Pick(UILanguage, "在结果服务器上只能删除本工位（%1）的行；所选范围内没有本工位的行，没有删除任何内容。",
                "On the result server a station deletes only its own rows (%1); there are none of them here, so nothing "
                "was deleted.")
        .arg(store_.Station);
}

void ResultQueryForm::ButtonDeleteFileClick()
{
    const QString path = SelectedPath();
    if (path.isEmpty())
        return;
    if (store_.UsesServer()) {
        // The set's rows of this station on the server; the local files stay.
        if (!query_.OpenServer(store_, path, SelectedStation())) {
            ShowMessage(MessageKind::Error, query_.LastError());
            return;
        }
        const int own = query_.CountServerSet(store_.Station);
        if (own == 0) {
            ShowMessage(MessageKind::Information, OnlyOwnRowsText());
            return;
        }
        const QString question = Pick(UILanguage, "将从结果服务器删除结果集“%1”中本工位“%2”的全部 %3 行；其他工位的行和本机文件保留。\n删除不可恢复！是否继续？",
                                      "All %3 rows of result set \"%1\" of this station (%2) will be deleted from the result "
                                      "server. Rows of other stations and the local files stay.\nThis cannot be undone. Do you want "
                                      "to continue?")
                                     .arg(path, store_.Station)
                                     .arg(own);
        if (ShowMessage(MessageKind::Confirmation, question) != MessageAnswer::Yes)
            return;
        bool deleted = false;
        {
            BusyCursor busy;
            deleted = query_.DeleteServerSet(store_.Station);
        }
        if (!deleted)
            ShowMessage(MessageKind::Error, Pick(UILanguage, "删除记录失败，没有记录被删除：\n",
                                                 "Deleting the records failed; no record was deleted:\n")
                                                + query_.LastError());
        // The set may be gone now, so the grid is emptied and Timer1 lists the sets again and
        // queries the first one 100 ms later.
        query_.Close();
        model_->Reload();
        Timer1.start();
        return;
    }
    const QString question = kind_ == ResultKind::AutoTest
        ? Pick(UILanguage, "删除自动测试表文件不可恢复！\n是否继续？",
               "The deleted autotest file cannot be recovered.\nDo you want to continue?")
        : Pick(UILanguage, "删除电池测试表文件不可恢复！\n是否继续？",
               "The deleted battery test file cannot be recovered.\nDo you want to continue?");
    if (ShowMessage(MessageKind::Confirmation, question) != MessageAnswer::Yes)
        return;
    // The query is closed and the model emptied before the file is removed, so neither still reads
    // from the file while it is deleted.
    query_.Close();
    model_->Reload();
    // A file that has already vanished is not reported; the list is simply rebuilt.
    if (QFile::exists(path)) {
        QFile file(path);
        if (file.remove()) {
            // A journal left behind by an interrupted write belongs to the file.
            QFile::remove(path + QStringLiteral("-journal"));
        } else {
            ShowMessage(MessageKind::Error, Pick(UILanguage, "无法删除文件：\n", "The file could not be deleted:\n")
                                                + path + QStringLiteral("\n") + file.errorString());
        }
    }
    Timer1.start();
}

// A report needs a selection and at least one row in the current result.
bool ResultQueryForm::CanReport() const
{
    return !SelectedPath().isEmpty() && query_.RowCount() > 0;
}

ReportTable ResultQueryForm::CurrentReport() const
{
    return BuildResultReport(query_, language_);
}

void ResultQueryForm::ButtonPreviewClick()
{
    // The report is built by the worker through StartWork, not through CurrentReport; Preview and
    // Print differ only in the WorkKind that WorkFinished acts on.
    if (CanReport())
        StartWork(WorkKind::Preview);
}

void ResultQueryForm::ButtonPrintClick()
{
    if (CanReport())
        StartWork(WorkKind::Print);
}

// For example, "csv" for the automatic tests gives Load_AutoTest.csv inside the folder
// ExportStartFolder returns.
QString ResultQueryForm::ExportPath(const QString& extension) const
{
    const QString base = kind_ == ResultKind::AutoTest ? QStringLiteral("Load_AutoTest.")
                                                       : QStringLiteral("Load_BatteryTest.");
    return QDir(ExportStartFolder()).filePath(base + extension);
}

// RowCount is fixed when this is called. Fetch captures the model pointer and reads rows through
// the model's visible columns, so the source is valid only while the form exists.
ExportSource ResultQueryForm::ExportRows() const
{
    ExportSource source;
    source.Headers = model_->VisibleHeaders();
    source.RowCount = query_.RowCount();
    const ResultTableModel* model = model_;
    source.Fetch = [model](int first, int count) { return model->VisibleRows(first, count); };
    return source;
}

// Nothing starts while a job runs, without a selection, or when the query is not open. The save
// dialog is offered only the file name; the chosen path comes back empty if the operator cancels.
void ResultQueryForm::Export(const QString& extension)
{
    if (job_.IsRunning() || SelectedPath().isEmpty() || !query_.IsOpen())
        return;
    const QString path = ChooseExportFile(this, QFileInfo(ExportPath(extension)).fileName(), UILanguage);
    if (path.isEmpty())
        return;
    // The folder is remembered as soon as a path is chosen, even if the export later fails or is
    // cancelled.
    RememberExportFolder(path);
    const bool autoTest = kind_ == ResultKind::AutoTest;
    ExportRequest request;
    request.Kind = kind_;
    // The worker reads the rows itself from the query's source and ids rather than through the
    // grid's model.
    request.Source = query_.Source();
    request.Ids = query_.Ids();
    request.Headers = model_->VisibleHeaders();
    // The format comes from the button's extension, not from the chosen path, so a file renamed in
    // the dialog is still written in the requested format.
    request.Format = QFileInfo(ExportPath(extension)).suffix();
    request.Target = path;
    request.Title = autoTest ? tr("AutoTest Record") : tr("BatteryTest Record");
    // Automatic test records, with their wider set of columns, are laid out in landscape.
    request.Landscape = autoTest;
    // Kept for WorkFinished; lastExportPath_ is updated only when the export succeeds.
    exportPath_ = path;
    if (job_.StartExport(request)) {
        work_ = WorkKind::Export;
        SetWorking(true);
    }
}

void ResultQueryForm::StartWork(WorkKind kind)
{
    if (job_.IsRunning() || !query_.IsOpen())
        return;
    // The report rows are read on the worker in the window's language; work_ records whether
    // WorkFinished should preview or print.
    if (job_.StartReport(kind_, query_.Source(), query_.Ids(), language_)) {
        work_ = kind;
        SetWorking(true);
    }
}

void ResultQueryForm::SetWorking(bool working)
{
    // While rows are read on the worker, nothing may change them or start more work.
    for (QWidget* w : std::initializer_list<QWidget*>{bsComboBoxFile, ButtonDeleteFile, ButtonSaveToXLS, ButtonSaveToDOC,
                                                      ButtonSaveToCSV, bsSkinDateEdit1, bsSkinTimeEdit1, bsSkinDateEdit2,
                                                      bsSkinTimeEdit2, ButtonQuery, ButtonDelete, ButtonPreview,
                                                      ButtonPrint})
        w->setEnabled(!working);
    for (QWidget* w : std::initializer_list<QWidget*>{LabelExportGauge, ExportGauge, ButtonExportCancel})
        w->setVisible(working);
    // Cancel is enabled again for every job because ButtonExportCancelClick disables it after a
    // click.
    ButtonExportCancel->setEnabled(working);
    if (working)
        WorkProgress(0, job_.RowCount());
}

void ResultQueryForm::WorkProgress(int rowsDone, int rowCount)
{
    // The maximum is at least 1: a QProgressBar whose minimum and maximum are both 0 shows a busy
    // animation. For 250 of 1000 rows the range is 0..1000, the value 250, and the English label
    // "Exporting: 250 of 1000 rows"; for 0 rows it is 0..1 with value 0.
    ExportGauge->setRange(0, qMax(1, rowCount));
    ExportGauge->setValue(qMin(rowsDone, qMax(1, rowCount)));
    const QString what = work_ == WorkKind::Export ? (language_ == 0 ? QStringLiteral("导出") : QStringLiteral("Exporting"))
                                                   : (language_ == 0 ? QStringLiteral("准备报表") : QStringLiteral("Preparing the report"));
    LabelExportGauge->setText(language_ == 0 ? QStringLiteral("%1：%2 / %3 行").arg(what).arg(rowsDone).arg(rowCount)
                                             : QStringLiteral("%1: %2 of %3 rows").arg(what).arg(rowsDone).arg(rowCount));
}

void ResultQueryForm::ButtonExportCancelClick()
{
    // The controls stay disabled until the job's finished signal reaches WorkFinished; disabling
    // Cancel prevents repeated requests.
    job_.Cancel();
    ButtonExportCancel->setEnabled(false);
}

void ResultQueryForm::WorkFinished()
{
    // work_ is read before it is reset, because SetWorking(false) and the handling below need the
    // kind of the job that ended.
    const WorkKind kind = work_;
    work_ = WorkKind::None;
    SetWorking(false);
    // A cancelled job ends silently, with neither a message nor an opened file.
    if (job_.WasCancelled())
        return;
    if (kind == WorkKind::Export) {
        if (!job_.Succeeded()) {
            ShowMessage(MessageKind::Error, Pick(UILanguage, "导出失败：\n", "Export failed:\n") + job_.Error());
            return;
        }
        lastExportPath_ = exportPath_;
        OpenExportedFile(exportPath_);
        ShowSavedFile(exportPath_);
        return;
    }
    if (!job_.Succeeded()) {
        ShowMessage(MessageKind::Error, Pick(UILanguage, "无法读取记录：\n", "The records could not be read:\n") + job_.Error());
        return;
    }
    // The report is built on the worker and taken from it here, on the GUI thread, for preview or
    // printing.
    const ReportTable report = job_.TakeReport();
    if (kind == WorkKind::Preview) {
        PreviewReport(report, this);
    } else if (!PrintReportNow(report)) {
        ShowMessage(MessageKind::Error, Pick(UILanguage, "没有可用的打印机！请用“打印预览”打印到文件。",
                                             "No printer is available. Use Preview to print to a PDF file."));
    }
}

// Accept, reject, Esc and the close button all end here. Wait blocks the GUI thread until the
// worker has stopped, so no job is still running when exec returns and ShowModal frees the form.
void ResultQueryForm::done(int result)
{
    // Closing stops the work; an export cancelled this way leaves no file.
    if (job_.IsRunning()) {
        job_.Cancel();
        job_.Wait();
    }
    QDialog::done(result);
}

// The extension becomes both the suffix of the suggested file name and the export format.
void ResultQueryForm::ButtonSaveToXLSClick() { Export(QStringLiteral("xlsx")); }
void ResultQueryForm::ButtonSaveToDOCClick() { Export(QStringLiteral("docx")); }
void ResultQueryForm::ButtonSaveToCSVClick() { Export(QStringLiteral("csv")); }
