// The console view in both languages: the listed texts switch, the resistance unit
// follows, every caption fits, and every control has a name assistive tools can find.
// With TAUREX_SCREENSHOT_DIR set, the test also saves a picture of each language there.
#include "ConsoleTestSupport.h"

#include "console/ModeButton.h"
#include "console/MonitorController.h"
#include "console/SwitchController.h"
#include "ui/Knob.h"
#include "ui/Lamp.h"
#include "ui/Language.h"
#include "ui/MonitorPlot.h"
#include "ui/SevenSegmentDisplay.h"
#include "ui/SwitchImage.h"

#include <qcustomplot.h>
#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using namespace consoletest;

namespace {

// The fixture switches languages through Apply and fills the view through ShowSomething. TearDown
// installs language 1 again, so tests after this one start in English.
class ViewLanguage : public ConsoleFixture {
protected:
    void TearDown() override
    {
        InstallLanguage(1);
        ConsoleFixture::TearDown();
    }
    // Apply sets the language and resistance-unit globals before asking the controller to relabel.
    // Language 0 gives "Ω" and any other value gives "Oh".
    void Apply(quint8 language)
    {
        UILanguage = language;
        InstallLanguage(language);
        ResistanceUnit = language == 0 ? QStringLiteral("Ω") : QStringLiteral("Oh");
        controller->ChangeLanguage(language);
    }
    void ShowSomething()
    {
        // The console is put in CR at 8 with the link up and the input, remote and OT flags set,
        // so the switches and lamps show a mix of on and off states.
        LoadStatus.Mode = ModeCR;
        ShowMode(ModeCR, 8);
        CommOK = true;
        LoadStatus.InputOn = true;
        LoadStatus.Remote = true;
        LoadStatus.OT = true;
        controller->Switches().ShowSwitchStates();
        controller->Switches().RefreshLamps();
        // This adds 200 samples spaced 0.5 s apart, covering 0 to 99.5 on the x axis. Voltage
        // swings between 11.7 and 12.3 and current between 1.3 and 1.7. Resistance and power are
        // derived from them; for example, at i = 0 it gives 12 V, 1.7 A, about 7.06 Ω and 20.4 W.
        for (int i = 0; i < 200; ++i) {
            LoadStatus.Voltage = 12 + 0.3 * std::sin(i / 15.0);
            LoadStatus.Current = 1.5 + 0.2 * std::cos(i / 20.0);
            LoadStatus.Resistance = LoadStatus.Voltage / LoadStatus.Current;
            LoadStatus.Power = LoadStatus.Voltage * LoadStatus.Current;
            view->iPlotCurrent->addPoint(0, i * 0.5, LoadStatus.Current);
            view->iPlotVRP->addPoint(0, i * 0.5, LoadStatus.Voltage);
            view->iPlotVRP->addPoint(1, i * 0.5, LoadStatus.Resistance);
            view->iPlotVRP->addPoint(2, i * 0.5, LoadStatus.Power);
        }
        controller->Monitor().ShowReadings();
        // The plots are drawn at once, so the size checks and screenshots see the curves.
        view->iPlotCurrent->redrawNow();
        view->iPlotVRP->redrawNow();
    }
    void SaveScreenshot(const QString& name)
    {
        // Without the environment variable the method returns before touching the disk. mkpath
        // also creates any missing parent folders.
        const QString folder = qEnvironmentVariable("TAUREX_SCREENSHOT_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        // Immediate replots make both canvases paint their curves before grab() takes the picture.
        view->iPlotCurrent->canvas()->replot(QCustomPlot::rpImmediateRefresh);
        view->iPlotVRP->canvas()->replot(QCustomPlot::rpImmediateRefresh);
        EXPECT_TRUE(view->grab().save(QDir(folder).filePath(name)));
    }
    // Captions whose space is smaller than their text needs.
    QStringList ClippedCaptions() const
    {
        // Let the layouts take the new texts into account first.
        QCoreApplication::sendPostedEvents();
        // A label counts as clipped when it is visible, does not wrap, and is narrower than its
        // size hint. Its name and text go into the list.
        QCoreApplication::processEvents();
        QStringList clipped;
        for (QLabel* label : view->findChildren<QLabel*>())
            if (label->isVisible() && !label->wordWrap() && label->width() < label->sizeHint().width())
                clipped << label->objectName() + QLatin1Char('=') + label->text();
        // Buttons without text are skipped. Buttons get 8 pixels of slack: with a hint of 100, a
        // width of 92 passes and 91 is listed.
        for (QPushButton* button : view->findChildren<QPushButton*>())
            if (button->isVisible() && !button->text().isEmpty() && button->width() < button->sizeHint().width() - 8)
                clipped << button->objectName();
        return clipped;
    }
};

TEST_F(ViewLanguage, TextsSwitchBetweenChineseAndEnglish)
{
    // A fixed 1280×720 size gives the clipping check the same window every run.
    view->resize(1280, 720);
    view->show();
    ShowSomething();

    Apply(0);
    EXPECT_EQ(view->LabelVCRPRealValue->text(), QStringLiteral("实际值"));
    EXPECT_EQ(view->LabelVCRPSetValue->text(), QStringLiteral("设置值"));
    EXPECT_EQ(view->ButtonCustomSetValueAffirm->text(), QStringLiteral("设置"));
    EXPECT_EQ(view->LabelOperationModeCR->text(), QStringLiteral("电阻"));
    EXPECT_EQ(view->LabelOperationModeCRUnit->text(), QStringLiteral("Ω"));
    EXPECT_EQ(view->iKnobVCRP->unit(), QStringLiteral("Ω"));
    EXPECT_EQ(view->ImageShortCircuitState->onLabel()->text(), QStringLiteral("短路"));
    EXPECT_EQ(view->ImageRWLockState->offLabel()->text(), QStringLiteral("本地禁止"));
    EXPECT_EQ(view->iPlotVRP->plotTitle(), QStringLiteral("电压/电阻/功率"));
    EXPECT_EQ(view->iPlotCurrent->plotTitle(), QStringLiteral("电流(A)"));
    EXPECT_EQ(view->iPlotCurrent->xAxisTitle(), QStringLiteral("时间(S)"));
    EXPECT_EQ(view->iPlotVRP->channelTitle(0), QStringLiteral("电压"));
    EXPECT_EQ(view->iPlotVRP->contextMenu()->findChild<QAction*>(QStringLiteral("PopupMenuPlotVRPClearData"))->text(),
              QStringLiteral("清除数据(&C)"));
    // The lamp caption and the CV mode caption stay in English even under language 0.
    EXPECT_EQ(view->iLedOV->caption(), QStringLiteral("OV"));
    EXPECT_EQ(view->ImageOperationModeCV->captionLabel()->text(), QStringLiteral("CV Mode"));
    // The failure message lists each clipped caption, so one run shows everything that does not
    // fit.
    EXPECT_TRUE(ClippedCaptions().isEmpty()) << ClippedCaptions().join(QLatin1Char(' ')).toStdString();
    SaveScreenshot(QStringLiteral("console_zh_CN.png"));

    // Switching back to language 1 must relabel the same widgets and turn the resistance unit into
    // "Oh" on both the label and the set-value unit.
    Apply(1);
    EXPECT_EQ(view->LabelVCRPRealValue->text(), QStringLiteral("Actual Value"));
    EXPECT_EQ(view->ButtonCustomSetValueAffirm->text(), QStringLiteral("Enter"));
    EXPECT_EQ(view->LabelOperationModeCRUnit->text(), QStringLiteral("Oh"));
    EXPECT_EQ(view->LabelVCRPSetUnit->text(), QStringLiteral("Oh"));
    EXPECT_EQ(view->ImageRemoteState->onLabel()->text(), QStringLiteral("PC Control"));
    EXPECT_EQ(view->iPlotVRP->channelTitle(1), QStringLiteral("Res."));
    EXPECT_EQ(view->iPlotCurrent->contextMenu()->findChild<QAction*>(QStringLiteral("PopupMenuPlotCurrentResume"))->text(),
              QStringLiteral("Resume Tracking(&R)"));
    EXPECT_TRUE(ClippedCaptions().isEmpty()) << ClippedCaptions().join(QLatin1Char(' ')).toStdString();
    SaveScreenshot(QStringLiteral("console_en.png"));
}

TEST_F(ViewLanguage, LockRefusalMessageFollowsTheLanguage)
{
    Apply(0);
    LoadStatus.RWLock = true;
    // Calling the handler directly with language 0 shows that the warning text is chosen from
    // UILanguage when the press happens.
    controller->Switches().ImageRWLockStateMouseDown(Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("请在PC控制模式下操作！"));
}

TEST_F(ViewLanguage, EveryControlHasAnAccessibleNameAndItsObjectName)
{
    // Each of these object names must resolve to a widget in the view, so lookups by name keep
    // working.
    const char* names[] = {"iKnobVCRP", "PanelCustomSetValueMain", "PanelControlStateMain", "PanelOperationModeMain",
                           "iPlotCurrent", "iPlotVRP", "iAnalogVCRPSetValue", "iAnalogVCRPRealValue",
                           "iAnalogCustomSetValue", "ImageRemoteState", "ImageOutputState", "ImageShortCircuitState",
                           "ImageRWLockState", "ImageSenseState", "iLedTran", "iLedTrigger", "iLedUnreg",
                           "ButtonCustomSetValue12", "ButtonCustomSetValueAffirm", "LabelButtonOperationModeCW",
                           "LabelOperationModeCRUnit", "LabelSenseStateOFF", "LabelVCRPNotice"};
    for (const char* name : names)
        EXPECT_NE(view->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    QStringList unnamed;
    const QList<QWidget*> controls = view->findChildren<QWidget*>();
    for (QWidget* w : controls) {
        // Only these widget kinds must carry an accessible name. Labels, frames and other
        // containers are not checked.
        const bool operable = qobject_cast<Knob*>(w) || qobject_cast<Lamp*>(w) || qobject_cast<SwitchImage*>(w)
            || qobject_cast<SevenSegmentDisplay*>(w) || qobject_cast<MonitorPlot*>(w) || qobject_cast<QPushButton*>(w);
        if (!operable)
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
        // A widget with no accessible interface at all counts as unnamed, just like one with an
        // empty name.
        if (!iface || iface->text(QAccessible::Name).isEmpty())
            unnamed << w->objectName();
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char(' ')).toStdString();
    // The exact counts catch a lamp or switch that was added or dropped without being named in the
    // checks above.
    EXPECT_EQ(view->findChildren<Lamp*>().size(), 13);
    EXPECT_EQ(view->findChildren<SwitchImage*>().size(), 5);
}

} // namespace
