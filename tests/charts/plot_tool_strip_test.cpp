// The plot tool strip on a plain two-channel plot: the buttons an operator sees, the
// cursors, the axis tools, plot files, pictures and printing.

#include "app/DataStru.h"
#include "app/Messages.h"
#include "charts/PlotToolStrip.h"
#include "ui/Language.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>

namespace {

// Each test gets a fresh 600 by 400 plot. Voltage is on the left Y axis and current on the right,
// with 11 points each at X 0 to 10. Voltage falls from 12.0 by 0.1 a point, and current stays at
// 2.0.
class StripFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shared state is reset both before and after each test, so global settings changed by one
        // test do not reach the next.
        ResetSharedState();
        // With 1 the strip's texts are the English ones the tests expect; 0 gives the Chinese
        // ones.
        UILanguage = 1;
        // Messages are recorded in order instead of shown, and every one is answered with Ok, so
        // no dialog waits for an operator.
        SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            messages.append({kind, text});
            return MessageAnswer::Ok;
        });
        plot = std::make_unique<QCustomPlot>();
        plot->resize(600, 400);
        // The current graph is drawn against yAxis2, so that axis has to be visible.
        plot->yAxis2->setVisible(true);
        QCPGraph* v = plot->addGraph(plot->xAxis, plot->yAxis);
        v->setName(QStringLiteral("Voltage(V)"));
        QCPGraph* c = plot->addGraph(plot->xAxis, plot->yAxis2);
        c->setName(QStringLiteral("Current(A)"));
        for (int k = 0; k <= 10; ++k) {
            v->addData(k, 12.0 - 0.1 * k);
            c->addData(k, 2.0);
        }
        plot->xAxis->setRange(0, 10);
        plot->yAxis->setRange(10, 13);
        plot->yAxis2->setRange(0, 4);
        // The strip has no parent widget and is owned by `stripOwner`. Because that member is
        // declared after `plot`, the strip is destroyed first, while the plot it was built on
        // still exists.
        strip = new PlotToolStrip(plot.get(), nullptr);
        stripOwner.reset(strip);
        // The first replot lays out the axes, so coordToPixel gives real positions.
        plot->replot();
    }

    void TearDown() override
    {
        // An empty chooser and message handler restore the defaults, and the language goes back to
        // 1.
        PlotToolStrip::SetFileChooser({});
        SetMessageHandler({});
        InstallLanguage(1);
        ResetSharedState();
    }

    // Clicks the strip's button for the tool, as an operator would.
    void Click(PlotToolStrip::Tool tool) { strip->button(tool)->click(); }

    void SendMouse(QEvent::Type type, QPointF pos, Qt::MouseButtons buttons)
    {
        // LeftButton is passed as the event's button for every event type; `buttons` carries what
        // is held, which is NoButton on release.
        QMouseEvent event(type, pos, plot->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(plot.get(), &event);
    }

    struct Shown {
        MessageKind kind;
        QString text;
    };
    QList<Shown> messages;
    QTemporaryDir dir;
    std::unique_ptr<QCustomPlot> plot;
    std::unique_ptr<PlotToolStrip> stripOwner;
    PlotToolStrip* strip = nullptr;
};

} // namespace

TEST_F(StripFixture, EveryToolIsAButtonWithItsNameAndHintInBothLanguages)
{
    // Object names of the tool buttons; every one must exist as a QToolButton child of the strip.
    const char* names[] = {"ImageCursorY", "ImageCursorX", "ImageCursorXY", "ImageipamScroll", "ImageipamZoom",
                           "ImageZoomIn", "ImageZoomOut", "ImageZoomBox", "ImageZoomToFit", "ImageResume",
                           "ImageClear", "ImagePrint", "ImageSaveBMP", "ImageOpen", "ImageSave"};
    for (const char* name : names)
        EXPECT_NE(strip->findChild<QToolButton*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(strip->button(PlotToolStrip::CursorY)->toolTip(), QStringLiteral("Vertical Marker"));
    EXPECT_EQ(strip->button(PlotToolStrip::SavePictureTool)->accessibleName(),
              QStringLiteral("Save plot as a bmp format file"));

    // Nothing is called on the strip itself; it picks up the language change from an event, which
    // processEvents delivers.
    InstallLanguage(0);   // the application's language change reaches the strip by itself
    QApplication::processEvents();
    EXPECT_EQ(strip->button(PlotToolStrip::CursorY)->toolTip(), QStringLiteral("纵轴标记"));
    EXPECT_EQ(strip->button(PlotToolStrip::ZoomBox)->toolTip(), QStringLiteral("缩放范围"));
    EXPECT_EQ(strip->button(PlotToolStrip::Open)->accessibleName(), QStringLiteral("从文件装载图表"));
    InstallLanguage(1);
    QApplication::processEvents();
    EXPECT_EQ(strip->button(PlotToolStrip::Save)->toolTip(), QStringLiteral("Save plot to file"));
}

// The Y axis spans 10 to 13, so the pointers sit at 10 + 0.5 * 3 = 11.5 and 10 + 0.6 * 3 = 11.8.
// That gives ΔY 0.3, shown with four decimals. On the X axis, 0 to 10, the pointers sit at 5 and
// 6, so ΔX is 1, shown with five decimals.
TEST_F(StripFixture, CursorButtonsShowAndHideTheirCursorAtHalfAndSixTenthsOfTheDataArea)
{
    strip->cursor(0)->attachToChannel(0);
    Click(PlotToolStrip::CursorY);
    EXPECT_TRUE(strip->cursor(0)->isShown());
    EXPECT_TRUE(strip->button(PlotToolStrip::CursorY)->isChecked());
    EXPECT_DOUBLE_EQ(strip->cursor(0)->pointer(0), 11.5);   // Y axis 10..13
    EXPECT_DOUBLE_EQ(strip->cursor(0)->pointer(1), 11.8);
    EXPECT_EQ(strip->cursor(0)->readout(), QStringLiteral("ΔY = 0.3000"));

    Click(PlotToolStrip::CursorX);
    EXPECT_EQ(strip->cursor(1)->readout(), QStringLiteral("ΔX = 1.00000"));

    // The second click turns the Y cursor off and empties its readout, but the X cursor stays
    // shown: each cursor is switched on its own.
    Click(PlotToolStrip::CursorY);   // the "on" image hides it again
    EXPECT_FALSE(strip->cursor(0)->isShown());
    EXPECT_FALSE(strip->button(PlotToolStrip::CursorY)->isChecked());
    EXPECT_TRUE(strip->cursor(0)->readout().isEmpty());
    EXPECT_TRUE(strip->cursor(1)->isShown());
}

// The pointer is at 3.2, and the nearest voltage point is at X 3 with 12.0 - 0.3 = 11.7. The X
// line shows the pointer position 3.2, not the point's X. With all channels attached, current's
// 2.0 is added below it.
TEST_F(StripFixture, TheXYCursorReadsTheNearestPointOfItsChannelOrOfAllChannels)
{
    strip->cursor(2)->attachToChannel(0);
    Click(PlotToolStrip::CursorXY);
    strip->cursor(2)->setPointer(0, 3.2);
    EXPECT_EQ(strip->cursor(2)->readout(), QStringLiteral("X = 3.20000\nVoltage(V) = 11.7000"));
    strip->cursor(2)->attachToAllChannels();
    EXPECT_EQ(strip->cursor(2)->readout(),
              QStringLiteral("X = 3.20000\nVoltage(V) = 11.7000\nCurrent(A) = 2.0000"));
}

TEST_F(StripFixture, APointerIsDraggedWithTheMouseWithoutMovingTheAxes)
{
    strip->cursor(1)->attachToChannel(0);
    Click(PlotToolStrip::CursorX);
    // Replots again after the cursor appears, so the pixel positions below match the drawn plot.
    plot->replot();
    const double y = plot->yAxis->coordToPixel(11);
    // Pointer 0 of the X cursor sits at 50 % of the X axis, X 5. The Y position of 11 is only a
    // point inside the data area.
    const QPointF grab(plot->xAxis->coordToPixel(5), y);   // pointer 1 at 50 % = 5
    const QPointF drop(plot->xAxis->coordToPixel(8), y);
    SendMouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, drop, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, drop, Qt::NoButton);
    // The 0.05 allows for pixel rounding. The X axis keeps 0 to 10, so grabbing a pointer takes
    // over from dragging the axis range.
    EXPECT_NEAR(strip->cursor(1)->pointer(0), 8, 0.05);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 10);
}

// The X axis is 0 to 10 about 5, so halving gives 2.5 to 7.5, and the Y axis's size of 3 becomes
// 1.5. yAxis2 keeps its size of 4 because it is not a mode axis. Each click emits
// viewChangedByUser once, giving 2.
TEST_F(StripFixture, ZoomButtonsHalveAndDoubleTheModeAxesAboutTheirCentre)
{
    int viewChanges = 0;
    QObject::connect(strip, &PlotToolStrip::viewChangedByUser, [&] { ++viewChanges; });
    strip->setModeAxes({plot->xAxis, plot->yAxis});
    Click(PlotToolStrip::ZoomIn);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, 2.5);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 7.5);
    EXPECT_DOUBLE_EQ(plot->yAxis->range().size(), 1.5);
    EXPECT_DOUBLE_EQ(plot->yAxis2->range().size(), 4) << "not a mode axis";
    Click(PlotToolStrip::ZoomOut);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 10);
    EXPECT_EQ(viewChanges, 2);
}

TEST_F(StripFixture, AxisModesAndBoxZoomSwitchThePlotsMouseHandling)
{
    // Scroll is the starting mode and leaves dragging to QCustomPlot's own range drag. Zoom mode
    // turns that off and handles the drag itself.
    EXPECT_EQ(strip->axisMode(), PlotToolStrip::AxisMode::Scroll);
    EXPECT_TRUE(plot->interactions().testFlag(QCP::iRangeDrag));
    Click(PlotToolStrip::AxisZoom);
    EXPECT_EQ(strip->axisMode(), PlotToolStrip::AxisMode::Zoom);
    EXPECT_TRUE(strip->button(PlotToolStrip::AxisZoom)->isChecked());
    EXPECT_FALSE(strip->button(PlotToolStrip::AxisScroll)->isChecked());
    EXPECT_FALSE(plot->interactions().testFlag(QCP::iRangeDrag));

    // Dragging right in zoom mode enlarges the X axis about the point pressed.
    const QPointF from(plot->xAxis->coordToPixel(5), plot->yAxis->coordToPixel(11.5));
    SendMouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(QEvent::MouseMove, from + QPointF(70, 0), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, from + QPointF(70, 0), Qt::NoButton);
    // A 70-pixel drag to the right makes the shown X range smaller than 10, and the centre stays
    // at the pressed X of 5 within 0.01.
    EXPECT_LT(plot->xAxis->range().size(), 10);
    EXPECT_NEAR(plot->xAxis->range().center(), 5, 0.01);

    Click(PlotToolStrip::AxisScroll);
    EXPECT_TRUE(plot->interactions().testFlag(QCP::iRangeDrag));
    // The zoom box is switched on and off by the same button and maps to QCustomPlot's zoom
    // selection rectangle.
    Click(PlotToolStrip::ZoomBox);
    EXPECT_TRUE(strip->zoomBoxOn());
    EXPECT_EQ(plot->selectionRectMode(), QCP::srmZoom);
    Click(PlotToolStrip::ZoomBox);
    EXPECT_FALSE(strip->zoomBoxOn());
    EXPECT_EQ(plot->selectionRectMode(), QCP::srmNone);
}

TEST_F(StripFixture, AutoScaleFitsTheDataAndHandlersReplaceTheDefaults)
{
    plot->xAxis->setRange(-50, 50);
    // ZoomToFit brings the X axis from -50 to 50 back to the data's 0 to 10.
    Click(PlotToolStrip::ZoomToFit);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 10);

    int resumed = 0, cleared = 0;
    strip->setResumeHandler([&] { ++resumed; });
    strip->setClearHandler([&] { ++cleared; });
    Click(PlotToolStrip::Resume);
    Click(PlotToolStrip::Clear);
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(cleared, 1);
    // While a clear handler is set, Clear calls only that handler and the graphs keep their 11
    // points. An empty handler brings back the default, which empties both graphs.
    EXPECT_EQ(plot->graph(0)->dataCount(), 11) << "a clear handler replaces the default";
    strip->setClearHandler({});
    Click(PlotToolStrip::Clear);
    EXPECT_EQ(plot->graph(0)->dataCount(), 0);
    EXPECT_EQ(plot->graph(1)->dataCount(), 0);
}

TEST_F(StripFixture, SaveAndOpenThroughTheButtonsWithTheDialogsTitlesAndFilter)
{
    QStringList titles, filters;
    const QString path = dir.filePath(QStringLiteral("curve"));
    // The stub chooser records each dialog's title and filter. On the first call, Save, it returns
    // a name with no extension; on later calls, Open, it returns the saved file with ".plt".
    PlotToolStrip::SetFileChooser([&](QWidget*, PlotToolStrip::FilePurpose, const QString& title, const QString&,
                                      const QString& filter, QString*) {
        titles << title;
        filters << filter;
        return titles.size() == 1 ? path : path + QStringLiteral(".plt");
    });
    Click(PlotToolStrip::Save);
    ASSERT_TRUE(QFile::exists(path + QStringLiteral(".plt"))) << "the extension is added";

    int afterOpen = 0;
    strip->setClearBeforeOpen(true);
    strip->setAfterOpenHandler([&] { ++afterOpen; });
    bool allowed = false;
    // While the guard returns false, Open does nothing, not even asking for a file.
    strip->setOpenGuard([&] { return allowed; });
    Click(PlotToolStrip::Open);
    EXPECT_EQ(titles.size(), 1) << "a refused Open asks for no file";
    allowed = true;
    Click(PlotToolStrip::Open);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Save Plot File As"), QStringLiteral("Open Plot File")}));
    EXPECT_EQ(filters.last(), QStringLiteral("plot files (*.plt)"));
    EXPECT_EQ(afterOpen, 1);
    // The plot was cleared before loading, so graph 0 holds exactly the file's 11 points, and the
    // fourth of them is 12.0 - 0.3 = 11.7.
    EXPECT_EQ(plot->graph(0)->dataCount(), 11) << "cleared first, then the file's points";
    EXPECT_DOUBLE_EQ((plot->graph(0)->data()->constBegin() + 3)->value, 11.7);

    strip->setClearBeforeOpen(false);
    ASSERT_TRUE(strip->OpenPlotFile(path + QStringLiteral(".plt")));
    // Without clearing, graph 1 holds its 11 points plus the file's 11.
    EXPECT_EQ(plot->graph(1)->dataCount(), 22) << "without clearing the points are added";
}

TEST_F(StripFixture, FileFailuresGoToTheErrorHandlerWithTheirPrefix)
{
    const QString bad = dir.filePath(QStringLiteral("bad.plt"));
    QFile file(bad);
    // Opening and closing the file leaves an empty file, which the loader refuses.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_FALSE(strip->OpenPlotFile(bad));
    EXPECT_FALSE(strip->SavePlotFile(dir.filePath(QStringLiteral("no/such/folder/x.plt"))));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].kind, MessageKind::UnhandledError);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("Error Loading Data - "))) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[1].text.startsWith(QStringLiteral("Error Saving Data - ")));
    // The failed load left the plot's 11 voltage points in place.
    EXPECT_EQ(plot->graph(0)->dataCount(), 11);
}

// A named pipe, a folder or a file above the size limit picked as a plot file is refused
// at once, in the operator's language, and the plot keeps what it shows (a pipe used to
// block the window, a huge file to fill the memory).
TEST_F(StripFixture, APipeFolderOrHugeFileIsNotOpenedAndThePlotStays)
{
    // Each case gives the path, the language and the text the error must contain. These refusals
    // come as MessageKind::Error, while the content failures above are UnhandledError.
    const int before = plot->graph(0)->dataCount();
    const QString pipe = dir.filePath(QStringLiteral("x.plt"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Sparse: it takes no room on the disk.
    const QString huge = dir.filePath(QStringLiteral("huge.plt"));
    QFile hugeFile(huge);
    // resize extends the file with zeros to one byte above the limit.
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly) && hugeFile.resize(kMaxPlotFileBytes + 1));
    hugeFile.close();
    const struct {
        QString path;
        quint8 language;
        const char* says;
    } cases[] = {
        {pipe, 1, "Not a regular file"},
        {pipe, 0, "不是普通文件"},
        {dir.path(), 1, "Not a regular file"},
        {huge, 1, "larger than 256 MB, the limit for plot files"},
        {huge, 0, "大于 256 MB"},
    };
    for (const auto& c : cases) {
        // The language is read when the file is opened, so setting it per case changes that case's
        // message.
        UILanguage = c.language;
        messages.clear();
        EXPECT_FALSE(strip->OpenPlotFile(c.path));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].kind, MessageKind::Error);
        EXPECT_TRUE(messages[0].text.contains(QString::fromUtf8(c.says))) << messages[0].text.toStdString();
        EXPECT_EQ(plot->graph(0)->dataCount(), before);
    }
    UILanguage = 1;
}

TEST_F(StripFixture, PicturesTakeTheirTypeFromTheExtension)
{
    struct Case {
        const char* name;
        QByteArray magic;
    };
    // The file type follows the extension, in any letter case. The first bytes of each saved file
    // must be the given magic bytes.
    for (const Case& c : {Case{"plot.bmp", "BM"}, Case{"plot.PNG", "\x89PNG"}, Case{"plot.pdf", "%PDF"}}) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(strip->SavePicture(path)) << c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.read(c.magic.size()), c.magic) << c.name;
    }
    // An extension that is not a picture type is refused. No file is written, and one message
    // names the file.
    EXPECT_FALSE(strip->SavePicture(dir.filePath(QStringLiteral("plot.txt"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("plot.txt"))));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].text.contains(QStringLiteral("plot.txt")));

    // The dialog offers PNG first, every type by name, in the operator's language; the
    // button takes the type picked when the name has none, and shows where it went.
    QStringList saved;
    // SetSavedFileHandler returns the handler it replaces, which is put back at the end of the
    // test.
    const SavedFileHandler previousSaved = SetSavedFileHandler([&](const QString& path) { saved << path; });
    struct Pick {
        quint8 language;
        int type;   // index of the type picked in the dialog
        const char* extension;
    };
    for (const Pick& pick : {Pick{1, 1, ".jpg"}, Pick{0, 2, ".bmp"}, Pick{1, 3, ".pdf"}}) {
        UILanguage = pick.language;
        QString offered, filter;
        // The stub chooser returns a name without an extension, so the strip must take the
        // extension from the filter left in `selected`.
        PlotToolStrip::SetFileChooser([&](QWidget*, PlotToolStrip::FilePurpose purpose, const QString&, const QString&,
                                          const QString& filters, QString* selected) {
            EXPECT_EQ(purpose, PlotToolStrip::FilePurpose::SavePicture);
            // Records the filter offered at first, before the stub replaces it with the picked
            // one.
            offered = *selected;
            filter = filters;
            *selected = filters.split(QStringLiteral(";;")).value(pick.type);
            return dir.filePath(QStringLiteral("picked%1").arg(pick.type));
        });
        Click(PlotToolStrip::SavePictureTool);
        const QString expected = dir.filePath(QStringLiteral("picked%1").arg(pick.type) + QLatin1String(pick.extension));
        EXPECT_TRUE(QFile::exists(expected)) << expected.toStdString();
        // The last path given to the saved-file handler must be the full name, extension included.
        EXPECT_EQ(saved.value(saved.size() - 1), expected);
        EXPECT_EQ(filter, PictureFilters(pick.language).join(QStringLiteral(";;")));
        EXPECT_EQ(offered, PictureFilters(pick.language).first());
    }
    EXPECT_EQ(PictureFilters(1), (QStringList{QStringLiteral("PNG image (*.png)"), QStringLiteral("JPG image (*.jpg *.jpeg)"),
                                              QStringLiteral("BMP bitmap (*.bmp)"), QStringLiteral("PDF document (*.pdf)")}));
    EXPECT_TRUE(PictureFilters(0).first().startsWith(QStringLiteral("PNG 图像")));
    // Each of the three button saves reported exactly one saved path. The direct SavePicture calls
    // earlier ran before the handler was set, so they are not counted.
    EXPECT_EQ(saved.size(), 3);
    SetSavedFileHandler(previousSaved);
    UILanguage = 1;
}

TEST_F(StripFixture, PrintingDrawsThePlotOnThePage)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString path = dir.filePath(QStringLiteral("print.pdf"));
    printer.setOutputFileName(path);
    // PrintTo draws onto the printer given; a PDF printer lets the output be checked as a file.
    strip->PrintTo(printer);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // More than 2000 bytes is taken as a rough sign that the page holds a drawing and is not
    // blank.
    EXPECT_GT(pdf.size(), 2000);
}
