// The query windows on the server's rows: result sets and stations offered by the server,
// the station filter, deleting, the report and an export of server rows; a server that
// cannot be reached shows why and an empty grid.
#include "results/ResultWorkJob.h"
#include "results/UploadEngine.h"
#include "tests/resultserver/ServerTestSupport.h"
#include "tests/results/QueryTestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace servertest;
using resulttest::At;
using resulttest::Steps;

namespace {
class ServerQueryTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        window_.SetUp();
        // Two benches stored runs in a set of the same name; one also in another set.
        resulttest::ProgramFolder other;
        {
            ActiveServerStore store(Settings(QStringLiteral("Bench A")));
            ASSERT_EQ(SaveAutoTestRun(folder_.Path(), QStringLiteral("GoNG"), Steps({"CC", "CV"}), At(2024, 3, 5, 9, 0, 0)), SaveResult::Saved);
            ASSERT_EQ(UploadWaitingRows(folder_.Path(), Settings(QStringLiteral("Bench A")), 10), 0);
        }
        {
            ActiveServerStore store(Settings(QStringLiteral("Bench B")));
            ASSERT_EQ(SaveAutoTestRun(other.Path(), QStringLiteral("GoNG"), Steps({"CR"}), At(2024, 3, 5, 10, 0, 0)), SaveResult::Saved);
            ASSERT_EQ(SaveAutoTestRun(other.Path(), QStringLiteral("Line 2"), Steps({"CW"}), At(2024, 3, 5, 11, 0, 0)), SaveResult::Saved);
            ASSERT_EQ(UploadWaitingRows(other.Path(), Settings(QStringLiteral("Bench B")), 10), 0);
        }
        // The window is bench A's.
        SetActiveResultStoreSettings(Settings(QStringLiteral("Bench A")));
    }
    void TearDown() override
    {
        window_.TearDown();
        SetActiveResultStoreSettings(ResultStoreSettings{});
        ServerTest::TearDown();
    }

    // The query window helpers of the file tests, over this test's program folder.
    struct Window : resulttest::QueryWindowTest {
        void TestBody() override {}
        using QueryWindowTest::SetUp;
        using QueryWindowTest::TearDown;
        using QueryWindowTest::Open;
        using QueryWindowTest::Control;
        using QueryWindowTest::SetRange;
        using QueryWindowTest::Column;
        using QueryWindowTest::form;
        using QueryWindowTest::answer;
        using QueryWindowTest::messages;
        using QueryWindowTest::tmp;
    } window_;

    template <typename T>
    T* Control(const char* name) const { return window_.Control<T>(name); }
    QComboBox* Stations() const { return Control<QComboBox>("bsComboBoxStation"); }
    QComboBox* Sets() const { return Control<QComboBox>("bsComboBoxFile"); }
    void ChooseStation(const QString& name)
    {
        Stations()->setCurrentIndex(Stations()->findText(name));
        window_.form->bsComboBoxStationClick();
    }
    // The Go/NoGo rows the window found, exported as CSV by the worker job (which opens the
    // same server rows again); empty when the export failed.
    QByteArray ExportedCsv(const QString& fileName)
    {
        ExportRequest request;
        request.Kind = ResultKind::AutoTest;
        request.Source = window_.form->Query().Source();
        request.Ids = window_.form->Query().Ids();
        request.Headers = window_.form->Model().VisibleHeaders();
        request.Format = QStringLiteral("csv");
        request.Target = window_.tmp.filePath(fileName);
        QString exportError;
        QFile csv(request.Target);
        EXPECT_TRUE(RunExport(request, [](int, int) { return true; }, &exportError)) << exportError.toStdString();
        return csv.open(QIODevice::ReadOnly) ? csv.readAll() : QByteArray();
    }
};
} // namespace

TEST_F(ServerQueryTest, StationFilterNarrowsSetsAndRows)
{
    window_.Open<TQueryAutoTestForm>();
    window_.SetRange(At(2024, 3, 5, 0, 0, 0), At(2024, 3, 5, 23, 59, 59));
    ASSERT_TRUE(window_.form->OnServer());
    EXPECT_TRUE(Stations()->isVisibleTo(window_.form.get()));
    ASSERT_EQ(Stations()->count(), 3);
    EXPECT_EQ(Stations()->itemText(0), "All stations");
    EXPECT_EQ(Stations()->itemText(1), "Bench A");
    EXPECT_EQ(Stations()->itemText(2), "Bench B");
    EXPECT_EQ(window_.Column(0).size(), 0);
    ASSERT_EQ(Sets()->count(), 2);   // "GoNG" and "Line 2"
    EXPECT_EQ(Sets()->currentText(), "GoNG");
    Control<QPushButton>("ButtonQuery")->click();
    // All stations: the 10:00 run of bench B first, then bench A's run in step order.
    EXPECT_EQ(window_.Column(2), QStringList({"CR", "CC", "CV"}));

    ChooseStation(QStringLiteral("Bench A"));
    EXPECT_EQ(Sets()->count(), 1);
    EXPECT_EQ(window_.Column(2), QStringList({"CC", "CV"}));
    // The report and the exports read the same rows.
    const ReportTable report = window_.form->CurrentReport();
    EXPECT_EQ(report.Rows.size(), 3);   // the run's date-time line and its two steps
    const ExportSource rows = window_.form->ExportRows();
    ASSERT_EQ(rows.RowCount, 2);
    EXPECT_EQ(rows.Fetch(0, 2).value(1).value(2), "CV");

    // Exports run on a worker thread that opens the same server rows again.
    const QByteArray exported = ExportedCsv(QStringLiteral("server.csv"));
    EXPECT_TRUE(exported.contains(",CC,") && exported.contains(",CV,") && !exported.contains(",CR,")) << exported.constData();

    // Deleting the rows shown deletes bench A's rows of this set only.
    window_.answer = MessageAnswer::Yes;
    Control<QPushButton>("ButtonDelete")->click();
    EXPECT_EQ(window_.form->Model().rowCount(), 0);
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT Station, TestMode FROM TestGoNG ORDER BY Station, TestMode")),
              QVector<QStringList>({{"Bench B", "CR"}, {"Bench B", "CW"}}));
}

// Rows read from the server name their bench in every view of them: the grid, the report
// (a run is one station's, even when two benches ran in the same second) and the exports.
TEST_F(ServerQueryTest, EveryRowFromTheServerNamesItsStation)
{
    resulttest::ProgramFolder third;
    {
        ActiveServerStore store(Settings(QStringLiteral("Bench C")));
        ASSERT_EQ(SaveAutoTestRun(third.Path(), QStringLiteral("GoNG"), Steps({"CP"}), At(2024, 3, 5, 9, 0, 0)), SaveResult::Saved);
        ASSERT_EQ(UploadWaitingRows(third.Path(), Settings(QStringLiteral("Bench C")), 10), 0);
    }
    SetActiveResultStoreSettings(Settings(QStringLiteral("Bench A")));
    window_.Open<TQueryAutoTestForm>();
    window_.SetRange(At(2024, 3, 5, 0, 0, 0), At(2024, 3, 5, 23, 59, 59));
    Sets()->setCurrentIndex(Sets()->findText(QStringLiteral("GoNG")));
    Control<QPushButton>("ButtonQuery")->click();
    const int stationColumn = window_.form->Model().HiddenColumn() - 1;
    EXPECT_EQ(window_.form->Model().headerData(stationColumn, Qt::Horizontal).toString(), "Station");
    EXPECT_EQ(window_.Column(2), QStringList({"CR", "CC", "CV", "CP"}));
    EXPECT_EQ(window_.Column(stationColumn), QStringList({"Bench B", "Bench A", "Bench A", "Bench C"}));

    const ReportTable report = window_.form->CurrentReport();
    EXPECT_EQ(report.Headers.last().trimmed(), "Station");
    QVector<QStringList> reportRows;
    for (const QStringList& row : report.Rows)
        reportRows.append({row.value(0), row.value(1), row.last()});
    EXPECT_EQ(reportRows, QVector<QStringList>({{"2024-03-05 10:00:00", "", "Bench B"},
                                                {"1", "CR", "Bench B"},
                                                {"2024-03-05 09:00:00", "", "Bench A"},
                                                {"1", "CC", "Bench A"},
                                                {"2", "CV", "Bench A"},
                                                {"2024-03-05 09:00:00", "", "Bench C"},
                                                {"1", "CP", "Bench C"}}));

    // The exports (CSV, xlsx and docx all write this source) carry the column too.
    const ExportSource rows = window_.form->ExportRows();
    EXPECT_EQ(rows.Headers.last(), "Station");
    EXPECT_EQ(rows.Fetch(3, 1).value(0).last(), "Bench C");
    const QList<QByteArray> lines = ExportedCsv(QStringLiteral("stations.csv")).split('\n');
    EXPECT_TRUE(lines.value(0).trimmed().endsWith(",Station")) << lines.value(0).constData();
    EXPECT_TRUE(lines.value(1).trimmed().endsWith(",Bench B")) << lines.value(1).constData();
    EXPECT_TRUE(lines.value(4).trimmed().endsWith(",Bench C")) << lines.value(4).constData();
}

// A station deletes its own rows on the shared server, whatever the station filter shows,
// and the question says what goes: where, which station, how many rows.
TEST_F(ServerQueryTest, DeletingOnTheServerTakesThisStationsRowsOnlyAndSaysWhatGoes)
{
    window_.Open<TQueryAutoTestForm>();
    window_.SetRange(At(2024, 3, 5, 0, 0, 0), At(2024, 3, 5, 23, 59, 59));
    ASSERT_EQ(Stations()->currentText(), "All stations");
    Sets()->setCurrentIndex(Sets()->findText(QStringLiteral("GoNG")));
    // Delete Record with every station's rows shown: bench A's two of the three go.
    Control<QPushButton>("ButtonQuery")->click();
    ASSERT_EQ(window_.form->Model().rowCount(), 3);
    window_.answer = MessageAnswer::No;
    Control<QPushButton>("ButtonDelete")->click();
    EXPECT_EQ(window_.messages.value(0),
              "2 of the 3 rows shown will be deleted from the result server: the rows of this station (Bench A). Rows of other "
              "stations and the local files stay.\nThis cannot be undone. Do you want to continue?");
    // Delete Table with all stations shown: bench A's rows of the set only.
    window_.messages.clear();
    window_.answer = MessageAnswer::Yes;
    Control<QPushButton>("ButtonDeleteFile")->click();
    window_.form->Timer1Timer();
    EXPECT_EQ(window_.messages.value(0),
              "All 2 rows of result set \"GoNG\" of this station (Bench A) will be deleted from the result server. Rows of other "
              "stations and the local files stay.\nThis cannot be undone. Do you want to continue?");
    EXPECT_EQ(ServerRows(QStringLiteral("SELECT Station, ResultSet FROM TestGoNG ORDER BY Station, ResultSet")),
              QVector<QStringList>({{"Bench B", "GoNG"}, {"Bench B", "Line 2"}}));
    // Another station's set: nothing of it goes, and the window says why.
    window_.messages.clear();
    ChooseStation(QStringLiteral("Bench B"));
    Sets()->setCurrentIndex(Sets()->findText(QStringLiteral("GoNG")));
    Control<QPushButton>("ButtonDeleteFile")->click();
    EXPECT_TRUE(window_.messages.value(0).startsWith("On the result server a station deletes only its own rows (Bench A)"))
        << window_.messages.value(0).toStdString();
    EXPECT_EQ(ServerCount(QStringLiteral("SELECT COUNT(*) FROM TestGoNG")), 2);
    // The local file stays: the server is a copy.
    EXPECT_TRUE(QFile::exists(folder_.TestFile(QStringLiteral("GoNG.db"))));
}

TEST_F(ServerQueryTest, AnUnreachableServerShowsWhyAndAnEmptyGrid)
{
    ResultStoreSettings away = Settings();
    away.Port = 1;   // nothing listens there
    SetActiveResultStoreSettings(away);
    window_.Open<TQueryBattTestForm>();
    auto* problem = Control<QLabel>("LabelStoreProblem");
    EXPECT_FALSE(problem->isHidden());
    EXPECT_TRUE(problem->text().contains(QStringLiteral("cannot be reached"))) << problem->text().toStdString();
    EXPECT_EQ(Sets()->count(), 0);
    EXPECT_EQ(window_.form->Model().rowCount(), 0);
    Control<QPushButton>("ButtonPreview")->click();   // nothing to report: no window, no crash
    EXPECT_TRUE(window_.messages.isEmpty());
}

TEST_F(ServerQueryTest, StationFilterAndCaptionsFitInBothLanguages)
{
    for (quint8 language : {quint8(1), quint8(0)}) {
        UILanguage = language;
        InstallLanguage(language);
        window_.Open<TQueryAutoTestForm>();
        window_.form->setWindowTitle(ResultQueryForm::Caption(ResultKind::AutoTest, language));
        window_.SetRange(At(2024, 3, 5, 0, 0, 0), At(2024, 3, 5, 23, 59, 59));
        Control<QPushButton>("ButtonQuery")->click();
        window_.form->show();
        QApplication::processEvents();
        EXPECT_EQ(Stations()->itemText(0), language == 0 ? QStringLiteral("全部工位") : QStringLiteral("All stations"));
        EXPECT_EQ(Control<QLabel>("bsSkinLabelSelectFile")->text().trimmed(),
                  language == 0 ? QStringLiteral("结果集") : QStringLiteral("Result Set"));
        for (QLabel* label : window_.form->findChildren<QLabel*>())
            if (label->isVisible() && !label->wordWrap()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            }
        for (QComboBox* box : {Stations(), Sets()})
            EXPECT_GE(box->width(), box->sizeHint().width()) << box->objectName().toStdString();
        const QString pictures = qEnvironmentVariable("TAUREX_SCREENSHOTS");
        if (!pictures.isEmpty()) {
            EXPECT_TRUE(window_.form->grab().save(
                QDir(pictures).filePath(language == 0 ? QStringLiteral("results_query_server_zh.png") : QStringLiteral("results_query_server.png"))));
        }
        window_.form->hide();
    }
}
