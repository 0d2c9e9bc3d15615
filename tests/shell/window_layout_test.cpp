// The main window's size and placement: the first geometry on screens of several sizes,
// the minimum size, the panels' shares of the window at the minimum and at full HD, and
// the port a first start uses, and what the panels show at small sizes on every page.
// With TAUREX_SCREENSHOT_DIR set, the window is also saved there at its minimum size with
// each page in both languages (main_min_en.png, main_min_iv_en.png,
// main_min_program_en.png, main_min_program_graph_en.png, main_min_autotest_en.png and
// the same with _zh), at 1366 x 740 with each page in both languages (main_1366_en.png,
// main_1366_iv_en.png, main_1366_program_en.png, ... and the same with _zh) and at
// 1600 x 950 in both languages (main_en.png, main_zh.png).
#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/SystemParaFile.h"
#include "control/ConsoleFlags.h"
#include "console/ConsoleView.h"
#include "console/settings/ComPortList.h"
#include "shell/MainForm_unit.h"
#include "shell/MainWindowLayout.h"
#include "LoadlessWindowTest.h"
#include "ui/DisplayFrame.h"
#include "ui/Lamp.h"
#include "ui/MonitorPlot.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLCDNumber>
#include <QRegularExpression>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Saves the window as the operator sees it once its plots have drawn what they were last
// told (they redraw on a timer of their own, so a language change reaches their titles a
// moment after the rest of the window).
bool SaveWindowPicture(QWidget* form, const QString& file)
{
    DisplayFrame::Flush();
    for (MonitorPlot* plot : form->findChildren<MonitorPlot*>())
        plot->redrawNow();
    return form->grab().save(file);
}

TEST(FirstStartGeometry, FitsTheFreeScreenAreaAndNeverGoesBelowTheMinimum)
{
    const QMargins frame(1, 30, 1, 1);
    struct Case {
        const char* screen;
        QRect available;
        bool centred;
    };
    const Case cases[] = {
        {"1600x1000 with a top panel", QRect(0, 27, 1600, 973), true},
        {"1366x768 laptop", QRect(0, 0, 1366, 740), false},
        {"1024x768", QRect(0, 0, 1024, 768), false},
        {"1920x1080 with a side dock", QRect(64, 0, 1856, 1080), true},
        {"second screen to the right", QRect(1920, 0, 1280, 1024), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        const QRect client = FirstStartGeometry(c.available, MainWindowMinimumSize, frame);
        const QRect outer = client.marginsAdded(frame);
        EXPECT_TRUE(c.available.contains(outer)) << outer.x() << "," << outer.y() << " " << outer.width() << "x" << outer.height();
        EXPECT_GE(client.width(), MainWindowMinimumSize.width());
        EXPECT_GE(client.height(), MainWindowMinimumSize.height());
        if (!c.centred) {
            EXPECT_EQ(outer.topLeft(), c.available.topLeft());
        }
    }
    // A screen smaller than the minimum: the window keeps its minimum size and its
    // top-left corner (with the title bar) on the screen.
    const QRect tiny = FirstStartGeometry(QRect(0, 0, 640, 480), MainWindowMinimumSize, frame);
    EXPECT_EQ(tiny.size(), MainWindowMinimumSize);
    EXPECT_EQ(tiny.marginsAdded(frame).topLeft(), QPoint(0, 0));
}

TEST(DefaultCommPort, FirstUsbAdapterElseFirstBoardPortElseNone)
{
    const QList<PortBusKind> boardAndUsb{{"/dev/ttyS0", "ACPI"}, {"/dev/ttyS4", "PCI"}, {"/dev/ttyUSB1", "USB"}, {"/dev/ttyACM0", "USB"}};
    const QList<PortBusKind> boardOnly{{"/dev/ttyS4", "PCI"}, {"/dev/ttyS1", "ACPI"}, {"/dev/ttyS0", "ACPI"}};
    const QList<PortBusKind> cardOnly{{"/dev/ttyS4", "PCI"}};
    EXPECT_EQ(DefaultCommPort(boardAndUsb), QStringLiteral("/dev/ttyUSB1"));
    EXPECT_EQ(DefaultCommPort(boardOnly), QStringLiteral("/dev/ttyS1"));
    EXPECT_EQ(DefaultCommPort(cardOnly), QString());
    EXPECT_EQ(DefaultCommPort({}), QString());
}

class WindowLayoutTest : public LoadlessWindowTest {
protected:
    QWidget* find(const char* name) const { return form->findChild<QWidget*>(QString::fromLatin1(name)); }
    // A widget's rectangle in the client area above the status bar.
    QRect inClient(const char* name) const
    {
        QWidget* w = find(name);
        return QRect(w->mapTo(form->centralWidget(), QPoint(0, 0)), w->size());
    }

};

TEST_F(WindowLayoutTest, TooNarrowOrTooLowIsHeldAtTheMinimumSize)
{
    createForm();
    form->resize(788, 700);
    QApplication::processEvents();
    EXPECT_EQ(form->width(), 790);
    form->resize(1000, 500);
    QApplication::processEvents();
    EXPECT_EQ(form->size(), QSize(1000, 560));
}

TEST_F(WindowLayoutTest, PanelsKeepTheirShareAtTheMinimumAndAtFullHd)
{
    createForm();
    for (const QSize size : {MainWindowMinimumSize, QSize(1920, 1080), QSize(1366, 740)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        form->resize(size);
        QApplication::processEvents();
        const QSize client = form->centralWidget()->size();
        const double w = client.width();
        const double h = client.height();
        // Proportions, within a pixel of rounding of the nested panels.
        const QRect current = inClient("iPlotCurrent");
        EXPECT_NEAR(current.width(), 0.321 * w, 1.0);
        EXPECT_NEAR(current.height(), 0.312 * h, 1.0);
        EXPECT_NEAR(current.x(), 0.011 * w, 1.0);
        EXPECT_NEAR(current.y(), 0.093 * h, 1.0);
        const QRect vrp = inClient("iPlotVRP");
        EXPECT_EQ(vrp.width(), current.width());
        EXPECT_NEAR(vrp.y(), 0.421 * h, 1.0);
        EXPECT_NEAR(inClient("PanelHotKeyMain").width(), 0.282 * w, 1.0);
        // Everything the operator works with lies inside the window, the status bar
        // included, even at the minimum size.
        for (const char* name : {"iPlotCurrent", "iPlotVRP", "iKnobVCRP", "PanelControlStateMain", "PanelLampMain",
                                 "PanelCustomSetValueMain", "PanelHotKeyMain", "PanelDynamicMain", "PanelVoltageScanMain",
                                 "LabelSelectPage3", "ImageButtonSystemHelp"}) {
            SCOPED_TRACE(name);
            const QRect r = inClient(name);
            EXPECT_TRUE(QRect(QPoint(0, 0), client).contains(r))
                << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
        }
        const QRect status = form->statusBar()->geometry();
        EXPECT_LE(status.bottom(), form->height() - 1);
        EXPECT_GE(status.top(), form->centralWidget()->geometry().bottom());
    }
    const QString shots = qEnvironmentVariable("TAUREX_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        form->resize(1600, 950);
        for (quint8 language : {quint8(1), quint8(0)}) {
            UILanguage = language;
            form->ChangeLanguage(language);
            QApplication::processEvents();
            const QString name = language == 0 ? QStringLiteral("main_zh.png") : QStringLiteral("main_en.png");
            EXPECT_TRUE(SaveWindowPicture(form.get(), QDir(shots).filePath(name)));
        }
    }
}

// What a control shows and whether it has the room for it: its text against its width,
// and its font's height against its height.
struct Cramped {
    QString what;
    int needed;
    int room;
};

QList<Cramped> CrampedTexts(QWidget* central)
{
    QList<Cramped> found;
    const auto check = [&](QWidget* w, QString text, int width) {
        text.remove(QLatin1Char('&'));
        const QFontMetrics fm = w->fontMetrics();
        const QString name = w->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
        if (fm.horizontalAdvance(text) > width)
            found.append({name + QStringLiteral(" width"), fm.horizontalAdvance(text), width});
        if (fm.height() > w->height())
            found.append({name + QStringLiteral(" height"), fm.height(), w->height()});
    };
    for (QWidget* w : central->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(central))
            continue;
        if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            const int indicator = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio)
                                  + radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
            check(radio, radio->text(), radio->width() - indicator);
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                                  + box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
            check(box, box->text(), box->width() - indicator);
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(combo);
            const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            for (int i = 0; i < combo->count(); ++i)
                check(combo, combo->itemText(i), field.width());
        } else if (auto* table = qobject_cast<QTableView*>(w)) {
            // A table: every column's title within its column, the columns within the
            // view where their titles would fit it (else it scrolls), and room for a few rows.
            QHeaderView* header = table->horizontalHeader();
            // A header whose titles wrap needs room for each title's longest word, on as
            // many lines as its height holds.
            const bool wraps = (int(header->defaultAlignment()) & Qt::TextWordWrap) != 0;
            const int lines = std::max(1, header->height() / header->fontMetrics().lineSpacing());
            int titles = 0;
            for (int c = 0; c < header->count(); ++c) {
                const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
                int needed = header->fontMetrics().horizontalAdvance(title) + 8;
                if (wraps && lines >= 2) {
                    needed = 0;
                    for (const QString& word : title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        needed = std::max(needed, header->fontMetrics().horizontalAdvance(word) + 8);
                }
                titles += needed;
                if (needed > header->sectionSize(c))
                    found.append({table->objectName() + QStringLiteral(" column \"") + title + QLatin1Char('"'), needed,
                                  header->sectionSize(c)});
            }
            if (titles <= table->viewport()->width() && header->length() > table->viewport()->width())
                found.append({table->objectName() + QStringLiteral(" columns"), header->length(), table->viewport()->width()});
            const int rows = 3 * table->verticalHeader()->defaultSectionSize();
            if (rows > table->viewport()->height())
                found.append({table->objectName() + QStringLiteral(" rows"), rows, table->viewport()->height()});
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (!button->text().isEmpty())
                check(button, button->text(), button->width() - 4);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->text().startsWith(QLatin1Char('<')))
                continue;
            if (!label->wordWrap()) {
                check(label, label->text(), label->contentsRect().width());
                continue;
            }
            // A wrapped caption: its lines within the width, all of them within the height.
            const QRect room = label->contentsRect();
            const QRect lines = label->fontMetrics().boundingRect(QRect(0, 0, room.width(), 10000), Qt::TextWordWrap,
                                                                  label->text());
            if (lines.width() > room.width() || lines.height() > room.height())
                found.append({label->objectName() + QStringLiteral(" wrapped"), lines.height(), room.height()});
        } else if (auto* field = qobject_cast<QAbstractSpinBox*>(w)) {
            if (QLineEdit* edit = field->findChild<QLineEdit*>())
                check(field, field->text(), edit->width() - 2);
        }
    }
    return found;
}

// The height of the digits a seven-segment display draws: its segments are as long as
// its width allows for all its digit places and its height for one digit.
int SevenSegmentDigitHeight(const QLCDNumber* display)
{
    const int space = display->smallDecimalPoint() ? 2 : 1;
    const int byWidth = display->width() * 5 / (display->digitCount() * (5 + space) + space);
    const int byHeight = display->height() * 5 / 12;
    return 2 * std::min(byWidth, byHeight);
}

// At the minimum size, on a laptop screen and in a narrow, tall window, in both languages
// and on every page of the page tabs, every caption, key and field of the panels shows
// its whole text, tables show their columns' titles, the switches' captions and the set
// and actual digits stay readable, and the keypad's keys do not overlap.
// The program graph opens over the console: nothing of the console may show through it
// (the console's "Setting Value" ran through the graph's title).
TEST_F(WindowLayoutTest, TheProgramGraphHidesTheConsoleBeneathIt)
{
    createForm();
    form->resize(1366, 740);
    QWidget* console = form->findChild<ConsoleView*>();
    ASSERT_NE(console, nullptr);
    {
        const char* name = "PanelProgramPreview";
        form->SetPageControlShow(1);
        find(name)->show();
        find(name)->raise();
        QApplication::processEvents();
        const QRect area = inClient(name);
        const QImage over = form->centralWidget()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        console->hide();
        const QImage alone = form->centralWidget()->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        console->show();
        find(name)->hide();
        EXPECT_TRUE(over == alone) << "the console shows through the panel";
    }
}

// On a 1366-pixel laptop screen the Go/NoGo table shows all its columns, Pass and Fail
// included, without scrolling sideways; its titles may take two lines.
TEST_F(WindowLayoutTest, TheGoNoGoTableFitsALaptopScreen)
{
    createForm();
    form->SetPageControlShow(2);
    auto* table = form->findChild<QTableView*>(QStringLiteral("AdvStringGridTest"));
    ASSERT_NE(table, nullptr);
    for (quint8 language : {quint8(1), quint8(0)}) {
        SCOPED_TRACE(language == 0 ? "zh" : "en");
        UILanguage = language;
        form->ChangeLanguage(language);
        form->resize(1366, 740);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        const int last = table->model()->columnCount() - 1;
        EXPECT_LE(table->columnViewportPosition(last) + table->columnWidth(last), table->viewport()->width())
            << "the Pass column is out of sight";
    }
}

TEST_F(WindowLayoutTest, PanelContentsAreReadableAtSmallSizes)
{
    createForm();
    const QString shots = qEnvironmentVariable("TAUREX_SCREENSHOT_DIR");
    struct Page {
        int index;
        const char* shot;   // file name stem of its screenshot
        const char* extra;  // a panel the page opens over the console, shown too
    };
    const Page pages[] = {
        {0, "main_min", nullptr},
        {0, "main_min_iv", "PanelVoltageScanIV"},
        {1, "main_min_program", nullptr},
        {1, "main_min_program_graph", "PanelProgramPreview"},
        {2, "main_min_autotest", nullptr},
    };
    for (const Page& page : pages) {
        form->SetPageControlShow(page.index);
        QWidget* extra = page.extra ? find(page.extra) : nullptr;
        if (extra) {
            extra->show();
            extra->raise();
        }
        for (quint8 language : {quint8(1), quint8(0)}) {
            UILanguage = language;
            form->ChangeLanguage(language);
            for (const QSize size : {MainWindowMinimumSize, QSize(1366, 740), QSize(790, 1000)}) {
                const QString tag = QStringLiteral("%1 %2x%3 %4").arg(QLatin1String(page.shot)).arg(size.width())
                                        .arg(size.height()).arg(language == 0 ? QStringLiteral("zh") : QStringLiteral("en"));
                SCOPED_TRACE(tag.toStdString());
                form->resize(size);
                for (int i = 0; i < 3; ++i)
                    QApplication::processEvents();
                for (const Cramped& c : CrampedTexts(form->centralWidget()))
                    ADD_FAILURE() << c.what.toStdString() << " needs " << c.needed << " has " << c.room;

                // The switches' captions stay at 9 pixels or more; on a laptop screen
                // they and the lamps' captions have 10 or more and no English caption is
                // wrapped; the set and actual value displays keep digits of a readable height.
                const bool laptop = size == QSize(1366, 740);
                const int smallestCaption = laptop ? 10 : 9;
                for (QLabel* caption : form->centralWidget()->findChildren<QLabel*>(QRegularExpression(QStringLiteral("^Label.*State(ON|OFF)$"))))
                    EXPECT_GE(QFontInfo(caption->font()).pixelSize(), smallestCaption) << caption->objectName().toStdString();
                if (laptop) {
                    for (Lamp* lamp : find("PanelLampMain")->findChildren<Lamp*>())
                        EXPECT_GE(QFontInfo(lamp->font()).pixelSize(), smallestCaption) << lamp->objectName().toStdString();
                }
                if (laptop && language == 1)
                    for (QLabel* label : form->centralWidget()->findChildren<QLabel*>()) {
                        if (!label->isVisibleTo(form->centralWidget()) || !label->wordWrap() || label->text().startsWith(QLatin1Char('<')))
                            continue;
                        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
                            << label->objectName().toStdString() << " \"" << label->text().toStdString() << "\" is wrapped";
                    }
                for (const char* name : {"iAnalogVCRPSetValue", "iAnalogVCRPRealValue"})
                    EXPECT_GE(SevenSegmentDigitHeight(qobject_cast<QLCDNumber*>(find(name))), laptop ? 24 : 16) << name;

                QList<QWidget*> keys;
                for (int i = 1; i <= 12; ++i)
                    keys.append(find(QStringLiteral("ButtonCustomSetValue%1").arg(i).toLatin1().constData()));
                keys.append(find("ButtonCustomSetValueAffirm"));
                for (int i = 0; i < keys.size(); ++i)
                    for (int j = i + 1; j < keys.size(); ++j)
                        EXPECT_FALSE(keys[i]->geometry().intersects(keys[j]->geometry()))
                            << keys[i]->objectName().toStdString() << " overlaps " << keys[j]->objectName().toStdString();

                if (!shots.isEmpty() && (size == MainWindowMinimumSize || laptop)) {
                    QString stem = QLatin1String(page.shot);
                    if (laptop)
                        stem.replace(QLatin1String("main_min"), QLatin1String("main_1366"));
                    const QString file = QStringLiteral("%1_%2.png").arg(stem, language == 0 ? QStringLiteral("zh") : QStringLiteral("en"));
                    EXPECT_TRUE(SaveWindowPicture(form.get(), QDir(shots).filePath(file)));
                }
            }
        }
        if (extra)
            extra->hide();
    }
}

TEST_F(WindowLayoutTest, FirstStartWithoutParameterFileTakesThePortOfTheFakeList)
{
    QFile::remove(folder.filePath(QStringLiteral("syscfg.ini")));
    // The fake port list of this machine: a board port and a USB adapter.
    const QList<PortBusKind> ports{{"/dev/ttyS0", "ACPI"}, {"/dev/ttyUSB3", "USB"}};
    DefaultCommPortHook = [&] { return DefaultCommPort(ports); };
    ReadSystemPara(folder.filePath(QStringLiteral("syscfg.ini")));
    EXPECT_EQ(SystemPara.CommPort, QStringLiteral("/dev/ttyUSB3"));
    // Nothing present at all.
    DefaultCommPortHook = [] { return DefaultCommPort({}); };
    ReadSystemPara(folder.filePath(QStringLiteral("syscfg.ini")));
    EXPECT_EQ(SystemPara.CommPort, QStringLiteral("/dev/ttyUSB0"));
    // A stored port is kept whatever is present.
    QFile ini(folder.filePath(QStringLiteral("syscfg.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[SystemPara]\r\nCommPort=/dev/serial/by-id/usb-FTDI_TTL232R-3V3_FT9Z1X2B-if00-port0\r\n");
    ini.close();
    DefaultCommPortHook = [&] { return DefaultCommPort(ports); };
    ReadSystemPara(folder.filePath(QStringLiteral("syscfg.ini")));
    EXPECT_EQ(SystemPara.CommPort, QStringLiteral("/dev/serial/by-id/usb-FTDI_TTL232R-3V3_FT9Z1X2B-if00-port0"));
}

} // namespace
