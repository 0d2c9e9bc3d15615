// Reports and exports read back by other programs: the PDF's text through pdftotext, the
// .xlsx and .docx through LibreOffice headless, the CSV through Python's csv module.
#include "QueryTestSupport.h"

#include "app/IniFile.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

using namespace resulttest;

namespace {

class ReportExportTest : public QueryWindowTest {
protected:
    // Two runs on 2024-03-05; the window's range set to that day and queried.
    void TwoRuns()
    {
        // The first run holds three steps at 09:00; the expected report shows all three as Pass.
        ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), Steps({"CC", "CV", "CR"}), At(2024, 3, 5, 9, 0, 0)),
                  SaveResult::Saved);
        QVector<AutoTestResultRow> second = Steps({"CW", "OFF"});
        // Marking the second step (OFF) of the 10:00 run as Fail gives the report and exports one
        // failing row to show.
        second[1].Pass = QStringLiteral("Fail");
        ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), second, At(2024, 3, 5, 10, 0, 0)),
                  SaveResult::Saved);
        Open<TQueryAutoTestForm>();
        // The range spans the whole day, so both runs fall inside it; 3 + 2 steps give the 5 rows
        // checked below.
        SetRange(At(2024, 3, 5, 0, 0, 0), At(2024, 3, 5, 23, 59, 59));
        form->ButtonQueryClick();
        ASSERT_EQ(form->Model().rowCount(), 5);
    }
    // The report's lines as pdftotext lays them out, blanks collapsed.
    QStringList PdfLines(const ReportTable& report)
    {
        // The file name is fixed, so each call overwrites the PDF written by the call before it.
        const QString pdf = tmp.filePath(QStringLiteral("report.pdf"));
        EXPECT_TRUE(WriteReportPdf(pdf, report));
        QStringList lines;
        // With -layout, pdftotext keeps each table row on one line with its columns padded by runs
        // of spaces; "-" sends the text to standard output, which is then split into lines.
        for (QString line : RunAndRead(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                .split(QLatin1Char('\n'))) {
            // simplified() collapses the alignment spaces into single blanks and trims the ends,
            // so expected lines can be written with one space between cells.
            line = line.simplified();
            // Empty lines are dropped, so blank gaps between groups and at page breaks take no
            // part in the comparison.
            if (!line.isEmpty())
                lines << line;
        }
        return lines;
    }
};

TEST_F(ReportExportTest, ReportGroupsRunsUnderTheirDateTimeAndNumbersRowsFromOne)
{
    TwoRuns();
    const QStringList lines = PdfLines(form->CurrentReport());
    // The 10:00 run is listed before the 09:00 run, each run under its own date-time line, and the
    // row number starts again at 1 within each run.
    const QStringList expected = {
        "AUTOTEST DATA REPORT",
        "DateTime TestMode SetValue Meas. Item Actual Value Max Value Min Value Pass",
        "2024-03-05 10:00:00",
        "1 CW 1.000 V 12.0000 13.000 11.000 Pass",
        "2 OFF 2.000 V 12.0010 13.000 11.000 Fail",
        "2024-03-05 09:00:00",
        "1 CC 1.000 V 12.0000 13.000 11.000 Pass",
        "2 CV 2.000 V 12.0010 13.000 11.000 Pass",
        "3 CR 3.000 V 12.0020 13.000 11.000 Pass",
        "1",   // page number
    };
    EXPECT_EQ(lines, expected);

    // Language 0 is the Chinese interface here; ChangeLanguage relabels the window that is already
    // open, so the next report takes its title and headers from the new language while the
    // date-time line keeps its format.
    UILanguage = 0;
    InstallLanguage(0);
    form->ChangeLanguage(0);
    const QStringList chinese = PdfLines(form->CurrentReport());
    ASSERT_GE(chinese.size(), 3);
    EXPECT_EQ(chinese[0], "自动测试记录");
    EXPECT_EQ(chinese[1], "日期 工作模式 设置值 测量项 实际值 最大值 最小值 通过");
    EXPECT_EQ(chinese[2], "2024-03-05 10:00:00");
}

TEST_F(ReportExportTest, BatteryReportListsEveryRowOnNumberedPages)
{
    BatteryResultLog log;
    ASSERT_EQ(log.Open(folder.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
    const QDateTime start = At(2024, 3, 5, 8, 0, 0);
    // 120 rows one second apart, voltage falling 1 mV per row, 2 A throughout, capacity i/3600:
    // row 119 at 08:01:59 gives 12.6 - 0.119 = 12.4810 V and 119/3600 = 0.033055… shown to five
    // places as 0.03306.
    for (int i = 0; i < 120; ++i)
        ASSERT_TRUE(log.Append({start.addSecs(i), 12.6 - i * 0.001, 2, i / 3600.0}));
    log.Close();
    Open<TQueryBattTestForm>();
    // A one-hour range from the first timestamp covers all 120 rows.
    SetRange(start, start.addSecs(3600));
    form->ButtonQueryClick();
    const QStringList lines = PdfLines(form->CurrentReport());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines[0], "BATTERY TEST DATA REPORT");
    EXPECT_EQ(lines[1], "DateTime Voltage(V) Current(A) Capacity(AH)");
    EXPECT_EQ(lines[2], "2024-03-05 08:00:00 12.6000 2.0000 0.00000");
    EXPECT_TRUE(lines.contains("2024-03-05 08:01:59 12.4810 2.0000 0.03306"));
    // 120 rows fill more than one page: the header row again, the pages numbered.
    EXPECT_GE(lines.count("DateTime Voltage(V) Current(A) Capacity(AH)"), 2);
    // A line holding only "2" is the second page number, so the rows ran onto a second page; the
    // title itself is printed once, on the first page only.
    EXPECT_TRUE(lines.contains("2"));
    EXPECT_EQ(lines.count("BATTERY TEST DATA REPORT"), 1);
}

TEST_F(ReportExportTest, SpreadsheetHasTheSheetNameTheColumnsAndNoHiddenColumn)
{
    TwoRuns();
    ExportWith(&ResultQueryForm::ButtonSaveToXLSClick);
    // The default name is Load_AutoTest.xlsx in the temporary folder, and it must be the only file
    // the export opened.
    const QString xlsx = tmp.filePath(QStringLiteral("Load_AutoTest.xlsx"));
    ASSERT_EQ(opened, QStringList({xlsx}));
    // LibreOffice converts the workbook to a flat ODF spreadsheet so its cells and column styles
    // can be read as XML.
    const QString fods = ConvertWithLibreOffice(xlsx, QStringLiteral("fods"), tmp.filePath(QStringLiteral("lo")));
    const QVector<OdfTable> tables = ReadOdfTables(fods);
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].Name, "AutoTest Record");
    // Unlike the PDF, the sheet numbers rows 1 to 5 across both runs, repeats the date-time on
    // every row and carries a Delay(S) column.
    const Rows expected = {
        {"No.", "DateTime", "Test Mode", "Set Value", "Meas. Item", "Actual Value", "Max", "Min", "Delay(S)", "Pass"},
        {"1", "2024-03-05 10:00:00", "CW", "1.000", "V", "12.0000", "13.000", "11.000", "0.500", "Pass"},
        {"2", "2024-03-05 10:00:00", "OFF", "2.000", "V", "12.0010", "13.000", "11.000", "0.500", "Fail"},
        {"3", "2024-03-05 09:00:00", "CC", "1.000", "V", "12.0000", "13.000", "11.000", "0.500", "Pass"},
        {"4", "2024-03-05 09:00:00", "CV", "2.000", "V", "12.0010", "13.000", "11.000", "0.500", "Pass"},
        {"5", "2024-03-05 09:00:00", "CR", "3.000", "V", "12.0020", "13.000", "11.000", "0.500", "Pass"},
    };
    EXPECT_EQ(tables[0].Cells, expected);
    // The date-time column is the wide one (22 characters).
    const QString xml = ReadText(fods);
    // Each capture pairs a column style name (co followed by digits) with its width and unit; 134
    // turns inches into centimetres, so 1.5in becomes 3.81 cm.
    QRegularExpression widthRe(QStringLiteral("style:name=\"(co\\d+)\"[^>]*>\\s*<style:table-column-properties[^>]*style:column-width=\"([\\d.]+)(in|cm)\""));
    QMap<QString, double> styleWidthCm;
    for (auto it = widthRe.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        styleWidthCm[m.captured(1)] = m.captured(2).toDouble() * (m.captured(3) == "in" ? 2.54 : 1);
    }
    QStringList columnStyles;
    // A column element may stand for several columns through number-columns-repeated; the loop
    // appends its style once per column, so columnStyles[i] is the style of column i. With no
    // count, toInt of the empty capture is 0 and qMax makes it 1.
    QRegularExpression columnRe(QStringLiteral("<table:table-column table:style-name=\"(co\\d+)\"(?: table:number-columns-repeated=\"(\\d+)\")?"));
    for (auto it = columnRe.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        for (int i = 0; i < qMax(1, m.captured(2).toInt()); ++i)
            columnStyles << m.captured(1);
    }
    ASSERT_GE(columnStyles.size(), 3);
    // Column 1 is DateTime; an unknown style yields 0 from value(), which fails the checks below.
    const double dateWidth = styleWidthCm.value(columnStyles[1]);
    EXPECT_GT(dateWidth, 3.5);   // 22 characters of the default font
    EXPECT_LT(dateWidth, 6.5);
    // The DateTime column must be more than 1.5 times as wide as Test Mode next to it.
    EXPECT_GT(dateWidth, styleWidthCm.value(columnStyles[2]) * 1.5);
}

TEST_F(ReportExportTest, ChineseBatterySpreadsheetSheetName)
{
    BatteryResultLog log;
    // A battery name in Chinese checks that a non-ASCII log name can be stored and listed.
    ASSERT_EQ(log.Open(folder.Path(), QStringLiteral("电池一")), SaveResult::Saved);
    ASSERT_TRUE(log.Append({QDateTime::currentDateTime(), 3.7, 1, 0.5}));
    log.Close();
    // The language is switched before the window opens, so the form is built with Chinese labels
    // from the start.
    UILanguage = 0;
    InstallLanguage(0);
    Open<TQueryBattTestForm>();
    // No query is clicked: the single row, stamped with the current time, is expected in the model
    // as soon as the window opens.
    ASSERT_EQ(form->Model().rowCount(), 1);
    ExportWith(&ResultQueryForm::ButtonSaveToXLSClick);
    const QString xlsx = tmp.filePath(QStringLiteral("Load_BatteryTest.xlsx"));
    ASSERT_EQ(opened, QStringList({xlsx}));
    const QVector<OdfTable> tables = ReadOdfTables(ConvertWithLibreOffice(xlsx, QStringLiteral("fods"), tmp.filePath(QStringLiteral("lo"))));
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables[0].Name, "电池测试记录");
    ASSERT_EQ(tables[0].Cells.size(), 2);
    EXPECT_EQ(tables[0].Cells[0], QStringList({"序号", "日期", "电压(V)", "电流(A)", "容量(AH)"}));
    // mid(2) skips the row number and the date, which is the current time, and compares only
    // voltage, current and capacity with their decimal places.
    EXPECT_EQ(tables[0].Cells[1].mid(2), QStringList({"3.7000", "1.0000", "0.50000"}));
}

// The document: bold 18-point title, a framed table without the hidden column, the first
// two columns 40 and 110 points wide; landscape for the Go/NoGo test, portrait for battery.
TEST_F(ReportExportTest, DocumentHasTitleTableWidthsAndOrientation)
{
    TwoRuns();
    ExportWith(&ResultQueryForm::ButtonSaveToDOCClick);
    const QString docx = tmp.filePath(QStringLiteral("Load_AutoTest.docx"));
    ASSERT_EQ(opened, QStringList({docx}));
    const QString fodt = ConvertWithLibreOffice(docx, QStringLiteral("fodt"), tmp.filePath(QStringLiteral("lo")));
    const QString xml = ReadText(fodt);
    const QVector<OdfTable> tables = ReadOdfTables(fodt);
    ASSERT_EQ(tables.size(), 1);
    // One header row plus the five rows of the two runs.
    ASSERT_EQ(tables[0].Cells.size(), 6);
    EXPECT_EQ(tables[0].Cells[0], QStringList({"No.", "DateTime", "Test Mode", "Set Value", "Meas. Item",
                                               "Actual Value", "Max", "Min", "Delay(S)", "Pass"}));
    EXPECT_EQ(tables[0].Cells[5], QStringList({"5", "2024-03-05 09:00:00", "CR", "3.000", "V", "12.0020", "13.000",
                                               "11.000", "0.500", "Pass"}));
    EXPECT_TRUE(xml.contains(QStringLiteral("style:print-orientation=\"landscape\""))) << "not landscape";
    // The frame counts if a border given in points as a solid line appears, either as fo:border or
    // as fo:border-left.
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("fo:border(-left)?=\"[\\d.]+pt solid")))) << "no frame";
    // The title paragraph: its text and its style's bold 18 points.
    QRegularExpression titleRe(QStringLiteral("<text:span text:style-name=\"(\\w+)\">AutoTest Record</text:span>"));
    const auto title = titleRe.match(xml);
    // On failure, the 400 characters around the title text are printed to show how the converter
    // wrapped it.
    ASSERT_TRUE(title.hasMatch()) << xml.mid(xml.indexOf(QStringLiteral("AutoTest Record")) - 300, 400).toStdString();
    // The lazy (.*?) with DotMatchesEverythingOption takes the style body across line breaks and
    // stops at its first closing tag.
    QRegularExpression styleRe(QStringLiteral("<style:style style:name=\"%1\"[^>]*>(.*?)</style:style>").arg(title.captured(1)),
                               QRegularExpression::DotMatchesEverythingOption);
    const QString style = styleRe.match(xml).captured(1);
    EXPECT_TRUE(style.contains(QStringLiteral("fo:font-weight=\"bold\""))) << style.toStdString();
    EXPECT_TRUE(style.contains(QStringLiteral("fo:font-size=\"18pt\""))) << style.toStdString();
    // Column widths in points.
    QVector<double> widths;
    // Table column styles are named like Table1.A; widths are converted to points at 72 per inch
    // or 72/2.54 per cm, so 40 pt reads back as about 0.5556in.
    QRegularExpression colRe(QStringLiteral("style:name=\"\\w+\\.[A-Z]\" style:family=\"table-column\">\\s*<style:table-column-properties style:column-width=\"([\\d.]+)(in|cm)\""));
    for (auto it = colRe.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        widths << m.captured(1).toDouble() * (m.captured(2) == "in" ? 72 : 72 / 2.54);
    }
    ASSERT_GE(widths.size(), 2);
    // The tolerance of one point absorbs rounding in the converted units.
    EXPECT_NEAR(widths[0], 40, 1);
    EXPECT_NEAR(widths[1], 110, 1);

    // The battery document stands upright.
    BatteryResultLog log;
    ASSERT_EQ(log.Open(folder.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
    ASSERT_TRUE(log.Append({QDateTime::currentDateTime(), 3.7, 1, 0.5}));
    log.Close();
    Open<TQueryBattTestForm>();
    ExportWith(&ResultQueryForm::ButtonSaveToDOCClick);
    const QString batteryDoc = tmp.filePath(QStringLiteral("Load_BatteryTest.docx"));
    const QString batteryXml = ReadText(ConvertWithLibreOffice(batteryDoc, QStringLiteral("fodt"), tmp.filePath(QStringLiteral("lo"))));
    EXPECT_TRUE(batteryXml.contains(QStringLiteral(">BatteryTest Record</text:span>")));
    // No landscape attribute anywhere means the battery page keeps portrait orientation.
    EXPECT_FALSE(batteryXml.contains(QStringLiteral("style:print-orientation=\"landscape\"")));
}

TEST_F(ReportExportTest, CsvReadsBackWithPythonsCsvModule)
{
    QVector<AutoTestResultRow> run = Steps({"CC", "CV"});
    // Quotes and a comma inside one cell force CSV quoting and escaped quotes; 227 adds a
    // non-ASCII cell to check the encoding.
    run[0].TestMode = QStringLiteral("say \"hi\", ok");   // texts from the test table are stored as typed
    run[1].TestOption = QStringLiteral("电压");
    ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), run, At(2024, 3, 5, 9, 0, 0)), SaveResult::Saved);
    Open<TQueryAutoTestForm>();
    SetRange(At(2024, 3, 5, 0, 0, 0), At(2024, 3, 5, 23, 59, 59));
    form->ButtonQueryClick();
    ExportWith(&ResultQueryForm::ButtonSaveToCSVClick);
    const QString csv = tmp.filePath(QStringLiteral("Load_AutoTest.csv"));
    ASSERT_EQ(opened, QStringList({csv}));
    // Python's csv reader with newline='' parses the file and prints the rows as JSON. Because the
    // utf-8 codec keeps a byte-order mark, the first cell could only equal "No." if the file has
    // none.
    const QString json = RunAndRead(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"), QStringLiteral("import csv, json, sys\n"
                                              "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                              "    print(json.dumps(list(csv.reader(f))))"), csv});
    Rows rows;
    // The JSON array of arrays is turned back into Rows for one comparison with the expected
    // table.
    for (const QJsonValue& row : QJsonDocument::fromJson(json.toUtf8()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells << cell.toString();
        rows << cells;
    }
    const Rows expected = {
        {"No.", "DateTime", "Test Mode", "Set Value", "Meas. Item", "Actual Value", "Max", "Min", "Delay(S)", "Pass"},
        {"1", "2024-03-05 09:00:00", "say \"hi\", ok", "1.000", "V", "12.0000", "13.000", "11.000", "0.500", "Pass"},
        {"2", "2024-03-05 09:00:00", "CV", "2.000", "电压", "12.0010", "13.000", "11.000", "0.500", "Pass"},
    };
    EXPECT_EQ(rows, expected);
}

TEST_F(ReportExportTest, ExportThatCannotBeWrittenSaysSoAndOpensNothing)
{
    TwoRuns();
    // A folder where the export file should be: no writer can replace it.
    for (const char* name : {"Load_AutoTest.xlsx", "Load_AutoTest.docx", "Load_AutoTest.csv"})
        ASSERT_TRUE(QDir(tmp.path()).mkpath(QString::fromLatin1(name) + QStringLiteral("/inside")));
    ExportWith(&ResultQueryForm::ButtonSaveToXLSClick);
    ExportWith(&ResultQueryForm::ButtonSaveToDOCClick);
    ExportWith(&ResultQueryForm::ButtonSaveToCSVClick);
    EXPECT_TRUE(opened.isEmpty());
    // One message per export, each beginning "Export failed:", and no file opened.
    ASSERT_EQ(messages.size(), 3);
    for (const QString& message : messages)
        EXPECT_TRUE(message.startsWith(QStringLiteral("Export failed:"))) << message.toStdString();
}


// The operator picks the file: a name typed without extension gets the export's, the
// folder is remembered in the parameter file and offered next time, the file is opened
// and its path shown; cancelling the dialog writes nothing.
TEST_F(ReportExportTest, ExportsAskWhereToSaveRememberTheFolderAndShowThePath)
{
    TwoRuns();
    QTemporaryDir elsewhere;
    // The answer has no extension and contains spaces; the export appends .csv and keeps the
    // spaces.
    chooserAnswer = elsewhere.filePath(QStringLiteral("line 3 results"));
    ExportWith(&ResultQueryForm::ButtonSaveToCSVClick);
    const QString written = elsewhere.filePath(QStringLiteral("line 3 results.csv"));
    EXPECT_TRUE(QFileInfo(written).isFile());
    EXPECT_EQ(opened, QStringList({written}));
    // savedBoxes holds the path shown to the operator after saving, here the same file that was
    // opened.
    EXPECT_EQ(savedBoxes, QStringList({written}));
    EXPECT_EQ(form->LastExportPath(), written);
    EXPECT_EQ(chooserFilters, QStringList({QStringLiteral("CSV file (*.csv)")}));
    EXPECT_EQ(IniFile(IniPath).ReadWholeString(QStringLiteral("ExportPara"), QStringLiteral("LastFolder"), QString()),
              elsewhere.path());
    // The next suggestion, for any export type, is the remembered folder with that export's
    // default name.
    EXPECT_EQ(form->ExportPath(QStringLiteral("docx")), elsewhere.filePath(QStringLiteral("Load_AutoTest.docx")));

    // Cancelled: nothing written, opened or shown.
    chooserAnswer = QStringLiteral("");
    ExportWith(&ResultQueryForm::ButtonSaveToXLSClick);
    EXPECT_FALSE(form->WorkRunning());
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(savedBoxes.size(), 1);
    // The folder still holds only the CSV, so the cancelled XLSX export left no file behind.
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A remembered folder that is gone: the temporary folder is offered again.
    IniFile(IniPath).WriteString(QStringLiteral("ExportPara"), QStringLiteral("LastFolder"),
                                 elsewhere.filePath(QStringLiteral("gone")));
    // Once the remembered folder no longer exists, the suggestion falls back to the temporary
    // folder.
    EXPECT_EQ(form->ExportPath(QStringLiteral("csv")), tmp.filePath(QStringLiteral("Load_AutoTest.csv")));
}

// While an export runs on the worker the window shows the gauge with its Cancel and
// keeps the controls that would change the rows disabled; all comes back at the end.
TEST_F(ReportExportTest, TheGaugeShowsWhileAnExportRunsAndTheControlsComeBack)
{
    TwoRuns();
    form->show();
    // Called directly rather than through ExportWith, so the export is still running when the
    // checks below are made.
    form->ButtonSaveToCSVClick();
    ASSERT_TRUE(form->WorkRunning());
    EXPECT_TRUE(Control<QProgressBar>("ExportGauge")->isVisible());
    EXPECT_TRUE(Control<QPushButton>("ButtonExportCancel")->isEnabled());
    // The gauge starts at 0 of the 5 queried rows.
    EXPECT_EQ(Control<QLabel>("LabelExportGauge")->text(), QStringLiteral("Exporting: 0 of 5 rows"));
    for (const char* name : {"ButtonQuery", "ButtonDelete", "ButtonDeleteFile", "ButtonSaveToXLS", "ButtonPreview"})
        EXPECT_FALSE(Control<QPushButton>(name)->isEnabled()) << name;
    // WaitForWork blocks until the running export ends; afterwards only the CSV has been opened,
    // showing that the XLSX request was refused and never queued.
    form->ButtonSaveToXLSClick();   // a second export waits for none: it is refused
    form->WaitForWork();
    EXPECT_EQ(opened, QStringList({tmp.filePath(QStringLiteral("Load_AutoTest.csv"))}));
    EXPECT_FALSE(Control<QProgressBar>("ExportGauge")->isVisible());
    for (const char* name : {"ButtonQuery", "ButtonDelete", "ButtonDeleteFile", "ButtonSaveToXLS", "ButtonPreview"})
        EXPECT_TRUE(Control<QPushButton>(name)->isEnabled()) << name;
}

// A writer stopped half-way (Cancel) or failing leaves the earlier file of the target's
// name as it was and no work file beside it; one that completes replaces it.
TEST(ExportWriters, AStoppedExportLeavesTheEarlierFileAndNothingElse)
{
    QTemporaryDir dir;
    ExportSource source;
    source.Headers = {QStringLiteral("No."), QStringLiteral("Value")};
    // Three full chunks, so progress is reported three times over a complete run.
    source.RowCount = 3 * ExportChunkRows;
    // Rows are made on demand for each requested slice, numbered first+1 onwards, as a
    // query-backed source would supply them.
    source.Fetch = [](int first, int count) {
        QVector<QStringList> rows;
        for (int i = first; i < first + count; ++i)
            rows.append({QString::number(i + 1), QStringLiteral("1.250")});
        return rows;
    };
    using Writer = std::function<bool(const QString&, QString*, const ExportProgress&)>;
    // All three writers are wrapped to one signature so a single loop checks cancelling and
    // completing for each format.
    const std::pair<const char*, Writer> writers[] = {
        {"old.csv", [&](const QString& p, QString* e, const ExportProgress& g) { return ExportCsv(p, source, e, g); }},
        {"old.xlsx", [&](const QString& p, QString* e, const ExportProgress& g) { return ExportXlsx(p, QStringLiteral("S"), source, e, g); }},
        {"old.docx", [&](const QString& p, QString* e, const ExportProgress& g) { return ExportDocx(p, QStringLiteral("T"), source, false, e, g); }},
    };
    for (const auto& [name, write] : writers) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("earlier export");
        }
        QVector<int> seen;
        QString error;
        // The progress callback runs after each chunk and returns false to stop: true after the
        // first chunk, false after the second, so the writer must stop with two chunks written.
        EXPECT_FALSE(write(path, &error, [&](int done, int total) {
            EXPECT_EQ(total, source.RowCount);
            seen << done;
            return seen.size() < 2;   // Cancel after the second chunk
        }));
        EXPECT_EQ(error, ExportCancelledText());
        EXPECT_EQ(seen, (QVector<int>{ExportChunkRows, 2 * ExportChunkRows}));
        QFile kept(path);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("earlier export"));
        // Exactly one file, counting hidden and system files, means no work file beside the target
        // was left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1)
            << QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(QLatin1Char(' ')).toStdString();

        seen.clear();
        // Returning true throughout lets the writer finish, with its last progress report equal to
        // the total row count.
        ASSERT_TRUE(write(path, &error, [&](int done, int) { seen << done; return true; })) << error.toStdString();
        EXPECT_EQ(seen.last(), source.RowCount);
        EXPECT_GT(QFileInfo(path).size(), 1000);
        // Removing the finished file must leave the folder empty, so a completed write leaves no
        // work file either and the next writer starts clean.
        ASSERT_TRUE(QFile::remove(path));
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty());
    }
}

// The widths of a large report are measured on the worker that reads its rows. They must be
// the widths a printer measures: narrower ones would cut cell texts short on paper.
TEST(ReportLayout, MeasuredOffTheWindowThreadAsThePrinterMeasures)
{
    QPrinter printer(QPrinter::HighResolution);
    const int resolution = printer.resolution();
    // Page width of A4 portrait inside 10 mm margins, converted from printer pixels to 96-per-inch
    // units: 190 mm is about 7.48 in, or roughly 718 units.
    const double pageWidth = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                         QPageLayout::Millimeter).paintRectPixels(resolution).width() * 96.0 / resolution;
    struct Case {
        const char* what;
        QString wideCell;
        // fitsAt13 and narrowed give, for each case, the text size the layout is expected to
        // settle on.
        bool fitsAt13;     // the table fits the page in the largest type
        bool narrowed;     // too wide even in the smallest type
    };
    const Case cases[] = {
        {"ordinary rows", QStringLiteral("12.6000"), true, false},
        {"a long text asks for smaller type", QString(70, QLatin1Char('W')), false, false},
        {"a text too long for any type is narrowed", QString(400, QLatin1Char('W')), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportTable report;
        report.Headers = QStringList{QStringLiteral("  DateTime  "), QStringLiteral("Voltage(V)"), QStringLiteral("Note")};
        for (int i = 0; i < 200; ++i)
            report.Rows.append({QStringLiteral("2024-03-05 08:%1:00").arg(i % 60, 2, 10, QLatin1Char('0')),
                                QString::number(12.6 - i * 0.001, 'f', 4), i == 150 ? c.wideCell : QStringLiteral("ok")});
        ReportLayout layout;
        // The layout is measured on its own QThread, away from the thread that runs the test, and
        // the test waits up to 60 seconds for it.
        std::unique_ptr<QThread> worker(QThread::create([&] { layout = MeasureReportLayout(report, resolution); }));
        worker->start();
        ASSERT_TRUE(worker->wait(60000));

        ASSERT_EQ(layout.Resolution, resolution);
        ASSERT_EQ(layout.Widths.size(), 3);
        EXPECT_EQ(layout.CellPixels == 13, c.fitsAt13);
        double total = 0;
        for (double w : layout.Widths)
            total += w;
        // The column widths never add up to more than the page width; the tiny epsilon allows for
        // floating-point sums.
        EXPECT_LE(total, pageWidth + 1e-6);
        // When even the smallest 7-pixel type is too wide, the columns are squeezed to fill
        // exactly the page width, so the per-column check below does not apply.
        if (c.narrowed) {
            EXPECT_EQ(layout.CellPixels, 7);
            EXPECT_NEAR(total, pageWidth, 1e-6);
            continue;
        }
        // Each column as the printer measures its label and its widest cell, plus the air.
        QFont cellFont(QStringLiteral("Arial")), headerFont(QStringLiteral("Arial"));
        cellFont.setPixelSize(layout.CellPixels);
        headerFont.setPixelSize(layout.CellPixels);
        headerFont.setBold(true);
        // Both metrics are taken against the printer device, the same measure the printed page
        // uses.
        const QFontMetricsF cellMetrics(cellFont, &printer), headerMetrics(headerFont, &printer);
        for (int column = 0; column < 3; ++column) {
            double widest = headerMetrics.horizontalAdvance(report.Headers[column]);
            for (const QStringList& row : report.Rows)
                widest = qMax(widest, cellMetrics.horizontalAdvance(row[column]));
            // Each column is its widest text, header or cell, plus exactly 8 units of padding.
            EXPECT_DOUBLE_EQ(layout.Widths[column], widest + 8) << "column " << column;
        }
    }
}

} // namespace
