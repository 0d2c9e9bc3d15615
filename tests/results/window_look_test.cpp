// How the windows look to an operator: every caption fits its control and every grid title
// its column, in both languages. With TAUREX_SCREENSHOTS set to a folder the windows and a
// report preview are also saved there as pictures.
#include "QueryTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QLayout>
#include <QTableView>

using namespace resulttest;

namespace {

// Fills the result files with known runs and checks that the query windows' captions and grid
// titles are not clipped.
class WindowLookTest : public QueryWindowTest {
protected:
    void StoreRuns()
    {
        const QVector<AutoTestResultRow> run = {
            {QStringLiteral("CC"), 2.5, QStringLiteral("V"), 12.03149, 12.1, 11.9, 1.0, QStringLiteral("Pass")},
            {QStringLiteral("CC"), 5.0, QStringLiteral("V"), 11.98712, 12.1, 11.9, 1.0, QStringLiteral("Pass")},
            {QStringLiteral("CV"), 11.0, QStringLiteral("C"), 4.98213, 5.2, 4.8, 0.5, QStringLiteral("Pass")},
            {QStringLiteral("CR"), 10.0, QStringLiteral("W"), 14.4121, 15, 13, 0.5, QStringLiteral("Pass")},
            {QStringLiteral("SHORT"), 0, QStringLiteral("C"), 9.1277, 8, 0, 0.3, QStringLiteral("Fail")},
            {QStringLiteral("OFF"), 0, QStringLiteral("V"), 12.6004, 13, 12.5, 0.3, QStringLiteral("Pass")},
        };
        const QDate today = QDate::currentDate();
        for (int hour : {9, 11, 14})
            ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("GoNG"), run, QDateTime(today, QTime(hour, 12, 5))),
                      SaveResult::Saved);
        ASSERT_EQ(SaveAutoTestRun(folder.Path(), QStringLiteral("Line 2"), run, QDateTime(today, QTime(8, 0, 0))),
                  SaveResult::Saved);
        BatteryResultLog log;
        ASSERT_EQ(log.Open(folder.Path(), QStringLiteral("Sample1")), SaveResult::Saved);
        const QDateTime start(today, QTime(10, 0, 0));
        ASSERT_TRUE(log.Append({start, 12.8421, 0, 0}));
        for (int i = 1; i <= 40; ++i)
            ASSERT_TRUE(log.Append({start.addSecs(i * 60), 12.8 - i * 0.0123, 2.0003, i * 2.0003 / 60}));
    }
    // Every button and label shows its whole caption, every grid title fits its column.
    void ExpectNothingCut(const char* where)
    {
        // Showing the form and processing events lets layouts settle, so the widths read next are
        // the final ones.
        SCOPED_TRACE(where);
        form->show();
        QApplication::processEvents();
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
            if (!b->isVisible() || b->text().isEmpty())
                continue;
            // Buttons need 8 pixels beyond their text width to allow for their frame; labels must
            // only hold their text.
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()) + 8) << b->objectName().toStdString();
        }
        for (QLabel* l : form->findChildren<QLabel*>())
            EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text())) << l->objectName().toStdString();
        auto* grid = Control<QTableView>("AdvStringGrid1");
        QFont bold = grid->horizontalHeader()->font();
        // Checks every column except the last against its title measured in the header's font,
        // with 6 pixels to spare.
        for (int c = 0; c < form->Model().columnCount() - 1; ++c) {
            const QString title = form->Model().headerData(c, Qt::Horizontal).toString();
            EXPECT_GE(grid->columnWidth(c), QFontMetrics(bold).horizontalAdvance(title) + 6) << title.toStdString();
        }
        // The date-time of a row fits its column.
        if (form->Model().rowCount() > 0) {
            // Only checked when there are rows: the first row's date-time text must fit column 1
            // with 6 pixels to spare.
            EXPECT_GE(grid->columnWidth(1), grid->fontMetrics().horizontalAdvance(form->Model().index(0, 1).data().toString()) + 6);
        }
    }
    void Save(QWidget& widget, const QString& name)
    {
        // Pictures are saved only when TAUREX_SCREENSHOTS names a folder; otherwise Save does
        // nothing.
        const QString folderPath = qEnvironmentVariable("TAUREX_SCREENSHOTS");
        if (folderPath.isEmpty())
            return;
        QDir().mkpath(folderPath);
        EXPECT_TRUE(widget.grab().save(QDir(folderPath).filePath(name)));
    }
};

TEST_F(WindowLookTest, QueryWindowsShowEveryCaptionWholeInBothLanguages)
{
    StoreRuns();
    // Language 1 is English and 0 is Chinese; Chinese pictures get the "_zh" suffix.
    for (quint8 language : {quint8(1), quint8(0)}) {
        UILanguage = language;
        InstallLanguage(language);
        const QString suffix = language == 0 ? QStringLiteral("_zh.png") : QStringLiteral(".png");
        Open<TQueryAutoTestForm>();
        form->setWindowTitle(ResultQueryForm::Caption(ResultKind::AutoTest, language));
        ExpectNothingCut(language == 0 ? "auto test, Chinese" : "auto test, English");
        // 18 rows are three runs of six steps each.
        EXPECT_EQ(form->Model().rowCount(), 18);
        Save(*form, QStringLiteral("results_query_test") + suffix);
        Open<TQueryBattTestForm>();
        ExpectNothingCut(language == 0 ? "battery, Chinese" : "battery, English");
        // 41 rows are the start row plus 40 logged rows.
        EXPECT_EQ(form->Model().rowCount(), 41);
        Save(*form, QStringLiteral("results_query_battery") + suffix);
    }
}

// While an export runs the window shows its gauge, the rows done of the total and Cancel,
// whole in both languages.
TEST_F(WindowLookTest, TheExportGaugeShowsWholeInBothLanguages)
{
    StoreRuns();
    for (quint8 language : {quint8(1), quint8(0)}) {
        UILanguage = language;
        InstallLanguage(language);
        Open<TQueryBattTestForm>();
        form->setWindowTitle(ResultQueryForm::Caption(ResultKind::Battery, language));
        form->show();
        QApplication::processEvents();
        // The click starts the export in a worker, so it is still running when the gauge's texts
        // and widths are checked.
        form->ButtonSaveToCSVClick();
        ASSERT_TRUE(form->WorkRunning());
        form->layout()->activate();   // the gauge row laid out before the worker's end is handled
        auto* label = Control<QLabel>("LabelExportGauge");
        auto* cancel = Control<QPushButton>("ButtonExportCancel");
        // The gauge starts at 0 of the 41 battery rows.
        EXPECT_EQ(label->text(), language == 0 ? QStringLiteral("导出：0 / 41 行") : QStringLiteral("Exporting: 0 of 41 rows"));
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
        EXPECT_GE(cancel->width(), cancel->fontMetrics().horizontalAdvance(cancel->text()) + 8);
        EXPECT_GE(Control<QProgressBar>("ExportGauge")->width(), 100);
        Save(*form, language == 0 ? QStringLiteral("results_query_export_zh.png") : QStringLiteral("results_query_export.png"));
        // Waits for the export worker to end before the next language opens a new form.
        form->WaitForWork();
    }
}

TEST_F(WindowLookTest, ReportPreviewPicture)
{
    StoreRuns();
    for (quint8 language : {quint8(1), quint8(0)}) {
        UILanguage = language;
        InstallLanguage(language);
        Open<TQueryAutoTestForm>();
        const ReportTable report = form->CurrentReport();
        // 21 rows are three runs, each with one date-time line and six steps.
        ASSERT_EQ(report.Rows.size(), 21);   // three runs: a date-time line and six steps each
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer);
        // The preview calls paintRequested whenever it renders pages, and each call paints the
        // same report onto its printer.
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&report](QPrinter* target) { PaintReport(*target, report); });
        preview.resize(900, 1000);
        preview.show();
        QApplication::processEvents();
        Save(preview, language == 0 ? QStringLiteral("results_report_zh.png") : QStringLiteral("results_report.png"));
        preview.close();
    }
}

} // namespace
