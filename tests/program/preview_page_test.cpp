// The preview graph and the Program page's controls: points and axes, the Graph, Refresh
// and Close buttons, printing into a PDF file, the fields bound to the editor, editing
// in the grid, both languages, and a screenshot when TAUREX_SCREENSHOT_DIR is set.
#include "ProgramTestSupport.h"

#include "program/ProgramPage.h"
#include "program/ProgramPreview.h"
#include "program/ProgramPreviewPlot.h"
#include "ui/Language.h"

#include <qcustomplot.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace programtest;

namespace {

// Lays the page out in a bare window with three frames in a row: set, run (which holds the option
// frame) and preview. The preview frame starts hidden; the page builds its controls into these
// frames.
class ProgramPageTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        window = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(window.get());
        setPanel = new QFrame(window.get());
        runPanel = new QFrame(window.get());
        optionPanel = new QFrame(runPanel);
        previewPanel = new QFrame(window.get());
        previewPanel->hide();
        row->addWidget(setPanel, 3);
        row->addWidget(runPanel, 1);
        row->addWidget(previewPanel, 3);
        // The page drives the fixture's editor and run engine, so a field change shows up in the
        // editor and the model.
        page = std::make_unique<ProgramPage>(*editor, *engine, setPanel, runPanel, optionPanel, previewPanel);
        SystemPara.CV.MAX = 120;
        // CV with CV.MAX at 120 sets the SetFrom field's maximum of 120 and its " V" suffix
        // checked below.
        controller->SetLoadOperationMode(ModeCV);
        window->resize(1300, 380);
    }
    void TearDown() override
    {
        // The page goes first, while its window and frames still exist; language 1 is put back for
        // the tests that follow.
        page.reset();
        window.reset();
        InstallLanguage(1);
        ProgramFixture::TearDown();
    }

    std::unique_ptr<QWidget> window;
    QFrame* setPanel = nullptr;
    QFrame* runPanel = nullptr;
    QFrame* optionPanel = nullptr;
    QFrame* previewPanel = nullptr;
    std::unique_ptr<ProgramPage> page;
};

TEST(ProgramPreviewData, PointsAtStepStartsAndAxesThatFrameThem)
{
    ProgramTableModel model;
    model.SetStepCount(3);
    const char* cells[3][2] = {{"5.000", "2"}, {"10.000", "3"}, {"2.000", "1"}};
    for (int i = 0; i < 3; ++i) {
        model.SetText(i + 1, ProgramTableModel::ColumnSet, QString::fromLatin1(cells[i][0]));
        model.SetText(i + 1, ProgramTableModel::ColumnDelay, QString::fromLatin1(cells[i][1]));
    }
    // BuildProgramPreview works on a bare model, with no editor or page.
    const ProgramPreviewData data = BuildProgramPreview(model);
    // Each point sits at its step's start, the sum of the delays before it: 0, 2 and 2 + 3 = 5.
    EXPECT_EQ(data.points, (QVector<QPointF>{{0, 5}, {2, 10}, {5, 2}}));
    // Drawn as the load runs it: each value held for its delay, the last one too.
    EXPECT_EQ(data.outline, (QVector<QPointF>{{0, 5}, {2, 5}, {2, 10}, {5, 10}, {5, 2}, {6, 2}}));
    EXPECT_DOUBLE_EQ(data.xMinimum, 0);
    // 6.5 is the last start times 1.1 plus 1 (5 × 1.1 + 1), which already reaches past the end of
    // the last hold at 6.
    EXPECT_DOUBLE_EQ(data.xSpan, 6.5);
    // The lowest step clear of the time axis, by as much as the highest below the top.
    EXPECT_DOUBLE_EQ(data.yMinimum, 1.1);
    EXPECT_DOUBLE_EQ(data.ySpan, 9.8);

    // Unreadable cells count as 0; one step gives spans of 1.
    ProgramTableModel single;
    single.SetText(1, ProgramTableModel::ColumnSet, QStringLiteral("abc"));
    // "abc" reads as 0, and the empty delay does too, so the one point is (0, 0).
    const ProgramPreviewData one = BuildProgramPreview(single);
    EXPECT_EQ(one.points, (QVector<QPointF>{{0, 0}}));
    EXPECT_DOUBLE_EQ(one.xSpan, 1);
    EXPECT_DOUBLE_EQ(one.ySpan, 1);
}

// A long last step stays on show: the X span grows by the same rule to the end of its
// hold; otherwise the Part's span holds (above).
TEST(ProgramPreviewData, TheLastHoldStaysInsideTheXAxis)
{
    ProgramTableModel model;
    model.SetStepCount(2);
    model.SetText(1, ProgramTableModel::ColumnSet, QStringLiteral("1"));
    model.SetText(1, ProgramTableModel::ColumnDelay, QStringLiteral("1"));
    model.SetText(2, ProgramTableModel::ColumnSet, QStringLiteral("3"));
    model.SetText(2, ProgramTableModel::ColumnDelay, QStringLiteral("10"));
    const ProgramPreviewData data = BuildProgramPreview(model);
    EXPECT_EQ(data.outline, (QVector<QPointF>{{0, 1}, {1, 1}, {1, 3}, {11, 3}}));
    EXPECT_DOUBLE_EQ(data.xMinimum, 0);
    // From the last start the span would be 1 × 1.1 + 1 = 2.1, short of the hold's end at 11. The
    // end of the hold takes its place: 11 × 1.1 + 1 = 13.1.
    EXPECT_DOUBLE_EQ(data.xSpan, 11 * 1.1 + 1);
}

TEST_F(ProgramPageTest, GraphTogglesThePreviewWhichFollowsTheTable)
{
    FillProgram({{"5.000", "2"}, {"10.000", "3"}, {"2.000", "1"}});
    ProgramPreviewPlot* plot = page->iPlotProgramPreview;
    // The points are read from the plot itself: while the preview is hidden the plot holds
    // nothing.
    EXPECT_TRUE(plot->Points().isEmpty()) << "no drawing while the preview is hidden";

    QTest::mouseClick(page->ButtonProgramGraph, Qt::LeftButton);
    ASSERT_FALSE(previewPanel->isHidden());
    EXPECT_EQ(plot->Points(), (QVector<QPointF>{{0, 5}, {2, 10}, {5, 2}}));
    // The line on show is the staircase the load runs, not ramps between step starts.
    EXPECT_EQ(plot->Outline(), (QVector<QPointF>{{0, 5}, {2, 5}, {2, 10}, {5, 10}, {5, 2}, {6, 2}}));
    // The plot's axes take the same range BuildProgramPreview gives for this table.
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().size(), 6.5);
    EXPECT_DOUBLE_EQ(plot->canvas()->yAxis->range().lower, 1.1);
    EXPECT_DOUBLE_EQ(plot->canvas()->yAxis->range().size(), 9.8);
    EXPECT_EQ(plot->PlotTitle(), QStringLiteral("Voltage (V)"));
    EXPECT_EQ(plot->canvas()->xAxis->label(), QStringLiteral("Time(S)"));

    // An edit redraws it.
    model().setData(model().index(2, ProgramTableModel::ColumnSet), QStringLiteral("20"));
    EXPECT_EQ(plot->Points().last(), QPointF(5, 20));
    EXPECT_EQ(plot->Outline().last(), QPointF(6, 20));

    // Graph toggles the preview; Close hides it too, after Graph has shown it again.
    QTest::mouseClick(page->ButtonProgramGraph, Qt::LeftButton);
    EXPECT_TRUE(previewPanel->isHidden()) << "Graph again hides it";
    QTest::mouseClick(page->ButtonProgramGraph, Qt::LeftButton);
    QTest::mouseClick(page->ButtonProgramGraphClose, Qt::LeftButton);
    EXPECT_TRUE(previewPanel->isHidden());
}

TEST_F(ProgramPageTest, PreviewDrawsAValueAboveTheMaximumAsTheMaximumTheLoadGets)
{
    SystemPara.CV.MAX = 30;
    controller->SetLoadOperationMode(ModeCV);
    // As a stored program brings it: the cell was never checked.
    FillProgram({{"5.000", "2"}, {"99.000", "3"}});
    QTest::mouseClick(page->ButtonProgramGraph, Qt::LeftButton);
    EXPECT_EQ(page->iPlotProgramPreview->Points(), (QVector<QPointF>{{0, 5}, {2, 30}}));
}

TEST_F(ProgramPageTest, PreviewMenuSwitchesMouseModeAndZooms)
{
    FillProgram({{"5", "2"}, {"10", "3"}});
    page->ButtonProgramGraphClick();
    ProgramPreviewPlot* plot = page->iPlotProgramPreview;
    QMenu* menu = plot->PopupMenuPlotPreview();
    QStringList names;
    for (QAction* a : menu->actions())
        names << a->objectName();
    // The context menu's actions in order; Scroll mode is checked to begin with.
    EXPECT_EQ(names, (QStringList{"PopupMenuPlotPreviewZoomToFit", "PopupMenuPlotPreviewScrollMode",
                                  "PopupMenuPlotPreviewZoomMode", "PopupMenuPlotPreviewZoomIn",
                                  "PopupMenuPlotPreviewZoomOut"}));
    EXPECT_TRUE(plot->MenuAction(QStringLiteral("ScrollMode"))->isChecked());
    // Zoom and Scroll modes exclude each other: checking one unchecks the other.
    plot->MenuAction(QStringLiteral("ZoomMode"))->trigger();
    EXPECT_TRUE(plot->InZoomMode());
    EXPECT_FALSE(plot->MenuAction(QStringLiteral("ScrollMode"))->isChecked());
    EXPECT_TRUE(plot->MenuAction(QStringLiteral("ZoomMode"))->isChecked());
    const double span = plot->canvas()->xAxis->range().size();
    plot->MenuAction(QStringLiteral("ZoomIn"))->trigger();
    // Zoom In halves the X span. The two Zoom Outs from there double it twice, to twice the first
    // span.
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().size(), span / 2);
    plot->MenuAction(QStringLiteral("ZoomOut"))->trigger();
    plot->MenuAction(QStringLiteral("ZoomOut"))->trigger();
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().size(), span * 2);
    plot->MenuAction(QStringLiteral("ZoomToFit"))->trigger();
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().lower, 0);
    // Auto scale fits the program as drawn, the last step's hold (2 s + 3 s) included.
    EXPECT_DOUBLE_EQ(plot->canvas()->xAxis->range().upper, 5);
}

TEST_F(ProgramPageTest, PreviewPrintsIntoAPdfFile)
{
    FillProgram({{"5", "2"}, {"10", "3"}, {"2", "1"}});
    page->ButtonProgramGraphClick();
    // The window is shown before printing, so the plot has been laid out when it renders.
    window->show();
    const QString file = dir.filePath(QStringLiteral("preview.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    ASSERT_TRUE(page->iPlotProgramPreview->PrintTo(printer));
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    // The file must start with the PDF header and be larger than 1000 bytes.
    EXPECT_GT(pdf.size(), 1000);
}

TEST_F(ProgramPageTest, FieldsShowTheEditorAndPassTheOperatorsInputOn)
{
    FillProgram({{"1", "1"}, {"2", "1"}, {"3", "1"}});
    // The step combo boxes show 1-based step numbers: the total reads "3", From lists 3 steps, and
    // To shows the last one.
    EXPECT_EQ(page->bsComboBoxProgramStepTotal->currentText(), QStringLiteral("3"));
    EXPECT_EQ(page->bsComboBoxProgramStepFrom->count(), 3);
    EXPECT_EQ(page->bsComboBoxProgramStepTo->currentText(), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(page->iAnalogProgramSetFrom->maximum(), 120);
    EXPECT_EQ(page->iAnalogProgramSetFrom->suffix(), QStringLiteral(" V"));

    // Index 4 makes 5 steps, and To follows to the new last step.
    page->bsComboBoxProgramStepTotal->setCurrentIndex(4);
    EXPECT_EQ(model().StepCount(), 5);
    EXPECT_EQ(page->bsComboBoxProgramStepTo->currentText(), QStringLiteral("5"));
    page->bsComboBoxProgramStepFrom->setCurrentIndex(3);
    page->bsComboBoxProgramStepTo->setCurrentIndex(4);
    page->iAnalogProgramSetFrom->setValue(4);
    page->iAnalogProgramSetTo->setValue(8);
    page->CheckRadioBoxProgramDelay->setChecked(false);
    // Steps 4 and 5 ramp from 4 to 8. With Delay unchecked their delays stay empty, and steps 1 to
    // 3 keep their raw text.
    QTest::mouseClick(page->ButtonProgramBatchSet, Qt::LeftButton);
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), (QStringList{"1", "2", "3", "4.000", "8.000"}));
    EXPECT_EQ(Column(ProgramTableModel::ColumnDelay), (QStringList{"1", "1", "1", "", ""}));

    page->RadioButtonProgramRunOption[2]->setChecked(true);
    EXPECT_EQ(editor->RunListModeIndex(), 2);

    // Typing into a cell of the grid runs the cell check.
    window->show();
    QTableView* grid = page->AdvStringGridProgram;
    grid->setCurrentIndex(model().index(1, ProgramTableModel::ColumnDelay));
    // Grid row 1 is step 2, so the editor's current row is 2.
    EXPECT_EQ(editor->CurrentRow(), 2);
    grid->setFocus();
    // The typed 0 opens the cell editor with a "0", so the text committed is "0.5s", which the
    // check turns into 0.500.
    QTest::keyClick(grid, Qt::Key_0, Qt::NoModifier);   // typing starts the in-place editor
    auto* cellEditor = grid->findChild<QLineEdit*>();
    ASSERT_NE(cellEditor, nullptr);
    EXPECT_EQ(cellEditor->maxLength(), 9);
    QTest::keyClicks(cellEditor, QStringLiteral(".5s"));
    QTest::keyClick(cellEditor, Qt::Key_Return);
    // The commit is only seen after the event queue is processed.
    QCoreApplication::processEvents();   // the grid commits the edit from its event queue
    EXPECT_EQ(model().Text(2, ProgramTableModel::ColumnDelay), QStringLiteral("0.500"));

    // The row menu acts on the current row.
    QAction* deleteRow = window->findChild<QAction*>(QStringLiteral("PopupMenuAdvStringGridProgramDelete"));
    ASSERT_NE(deleteRow, nullptr);
    // Delete acts on step 2, the current row, and the Program Steps box follows the new count of
    // 4.
    deleteRow->trigger();
    EXPECT_EQ(Column(ProgramTableModel::ColumnSet), (QStringList{"1", "3", "4.000", "8.000"}));
    EXPECT_EQ(page->bsComboBoxProgramStepTotal->currentText(), QStringLiteral("4"));
}

// One key press: the 0-based cell it starts from, the key, and the cell it must end on.
struct TabCase {
    int row, column;
    Qt::Key key;
    bool editing;   // the key is pressed in the cell's editor after typing
    int toRow, toColumn;
};

// Tab and Shift+Tab go from a delay to the next step's set value and back, in browsing
// and while a cell is edited: the read-only step numbers take no stop. Arrow keys still
// reach them.
TEST_F(ProgramPageTest, TabStepsOverTheStepNumbers)
{
    FillProgram({{"1", "1"}, {"2", "1"}, {"3", "1"}});
    window->show();
    QTableView* grid = page->AdvStringGridProgram;
    using M = ProgramTableModel;
    // These cases cover both wraps, last delay to first set value and first set value back to last
    // delay; the Left key still reaches the step column.
    const TabCase cases[] = {
        {0, M::ColumnSet, Qt::Key_Tab, false, 0, M::ColumnDelay},
        {0, M::ColumnDelay, Qt::Key_Tab, false, 1, M::ColumnSet},
        {1, M::ColumnSet, Qt::Key_Backtab, false, 0, M::ColumnDelay},
        {2, M::ColumnDelay, Qt::Key_Tab, false, 0, M::ColumnSet},   // wraps to the first step
        {0, M::ColumnSet, Qt::Key_Backtab, false, 2, M::ColumnDelay},
        {1, M::ColumnDelay, Qt::Key_Tab, true, 2, M::ColumnSet},
        {2, M::ColumnSet, Qt::Key_Backtab, true, 1, M::ColumnDelay},
        {1, M::ColumnSet, Qt::Key_Left, false, 1, M::ColumnStep},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("from %1,%2 key %3%4").arg(c.row).arg(c.column).arg(int(c.key)).arg(c.editing ? " editing" : "").toStdString());
        grid->setCurrentIndex(model().index(c.row, c.column));
        grid->setFocus();
        QWidget* target = grid;
        if (c.editing) {
            // Typing a 5 opens the cell editor, and the key then goes to that editor instead of
            // the grid.
            QTest::keyClick(grid, Qt::Key_5);
            target = grid->findChild<QLineEdit*>();
            ASSERT_NE(target, nullptr);
        }
        // Backtab is sent with Shift held, as the keyboard gives it.
        QTest::keyClick(target, c.key, c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->currentIndex().row(), c.toRow);
        EXPECT_EQ(grid->currentIndex().column(), c.toColumn);
    }
    // The edits were kept on the way.
    EXPECT_EQ(model().Text(2, ProgramTableModel::ColumnDelay), QStringLiteral("5.000"));
}

TEST_F(ProgramPageTest, RunDisablesRunAndEnablesStopUntilTheEnd)
{
    EXPECT_TRUE(page->ButtonProgramRun->isEnabled());
    EXPECT_FALSE(page->ButtonProgramStop->isEnabled());
    // The signal is emitted by hand, with no load and no run, because the page sets Run and Stop
    // only from runningChanged.
    emit engine->runningChanged(true);
    EXPECT_FALSE(page->ButtonProgramRun->isEnabled());
    EXPECT_TRUE(page->ButtonProgramStop->isEnabled());
    emit engine->runningChanged(false);
    EXPECT_TRUE(page->ButtonProgramRun->isEnabled());
    EXPECT_FALSE(page->ButtonProgramStop->isEnabled());
}

TEST_F(ProgramPageTest, CaptionsInBothLanguages)
{
    struct Caption {
        QWidget* control;
        const char* english;
        const char* chinese;
    };
    // The labels are QLabel; check boxes, radio buttons and push buttons all read through
    // QAbstractButton.
    auto text = [](QWidget* w) {
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        return qobject_cast<QAbstractButton*>(w)->text();
    };
    const Caption captions[] = {
        {page->LabelProgramStepTotal, "Program Steps", "程序步骤总数"},
        {page->LabelProgramEditStepFrom, "Begin Step", "起始步骤"},
        {page->LabelProgramEditStepTo, "End Step", "截止步骤"},
        {page->CheckRadioBoxProgramSet, "Set Value", "设置值"},
        {page->LabelProgramSetTo, " ~", " ～"},
        {page->CheckRadioBoxProgramDelay, "Delay", "延时"},
        {page->ButtonProgramBatchSet, "Set", "设置"},
        {page->ButtonProgramBatchClear, "Clear", "清除"},
        {page->ButtonProgramGraph, "Graph", "图表"},
        {page->LabelProgramRunTimes, "Work Mode", "工作模式"},
        {page->RadioButtonProgramRunOption[0], "Step", "单步"},
        {page->RadioButtonProgramRunOption[1], "Continuous", "连续"},
        {page->RadioButtonProgramRunOption[2], "Loop", "循环"},
        {page->ButtonProgramRun, "Run", "运行"},
        {page->ButtonProgramStop, "Stop", "停止"},
        {page->LabelProgramPreview, "Program Graph", "程序图表"},
        {page->ButtonProgramGraphRefresh, "Refresh", "刷新"},
        {page->ButtonProgramGraphPrint, "Print", "打印"},
        {page->ButtonProgramGraphClose, "Close", "关闭"},
    };
    for (const Caption& c : captions)
        EXPECT_EQ(text(c.control), QString::fromUtf8(c.english)) << c.english;

    InstallLanguage(0);
    UILanguage = 0;
    ResistanceUnit = QStringLiteral("Ω");
    // The language, UILanguage and ResistanceUnit are all set before ChangeLanguage rebuilds the
    // captions, which take the Ω unit from ResistanceUnit.
    page->ChangeLanguage(0);
    for (const Caption& c : captions)
        EXPECT_EQ(text(c.control), QString::fromUtf8(c.chinese)) << c.english;
    const char* menu[][2] = {{"PopupMenuAdvStringGridProgramAdd", "增加行(&X)"},
                             {"PopupMenuAdvStringGridProgramInsert", "插入行(&Y)"},
                             {"PopupMenuAdvStringGridProgramDelete", "删除行(&Z)"},
                             {"PopupMenuAdvStringGridProgramDeleteAll", "删除所有行(&A)"},
                             {"PopupMenuPlotPreviewZoomToFit", "自动刻度(&S)"},
                             {"PopupMenuPlotPreviewScrollMode", "卷动模式(&L)"},
                             {"PopupMenuPlotPreviewZoomMode", "缩放模式(&Z)"},
                             {"PopupMenuPlotPreviewZoomIn", "放大曲线(&I)"},
                             {"PopupMenuPlotPreviewZoomOut", "缩小曲线(&O)"}};
    for (const auto& m : menu) {
        // Actions are found by object name anywhere under the window, so the grid's menu and the
        // preview's menu are both checked.
        QAction* action = window->findChild<QAction*>(QString::fromLatin1(m[0]));
        ASSERT_NE(action, nullptr) << m[0];
        EXPECT_EQ(action->text(), QString::fromUtf8(m[1]));
    }
    // The axis labels, the title and the table header are expected to change with the rest of the
    // page.
    EXPECT_EQ(page->iPlotProgramPreview->canvas()->xAxis->label(), QStringLiteral("时间(S)"));
    EXPECT_EQ(page->iPlotProgramPreview->canvas()->yAxis->label(), QStringLiteral("值"));
    EXPECT_EQ(page->iPlotProgramPreview->PlotTitle(), QStringLiteral("电压 (V)"));
    EXPECT_EQ(model().headerData(1, Qt::Horizontal).toString(), QStringLiteral("设置值(V)"));
}

} // namespace
