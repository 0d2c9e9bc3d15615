// The main window as the operator meets it: start-up against the simulated load, the
// status bar, the pages, the control lock, the language switch, configuration files,
// help, and the shutdown as the load and the parameter file see it.
#include "ShellTestSupport.h"

#include "app/ConfigurationFile.h"
#include "app/DataStru.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "control/ConsoleFlags.h"
#include "shell/HelpManual.h"
#include "shell/MainForm_unit.h"
#include "console/settings/SysConfigApply.h"
#include "sim/LoadSimulator.h"
#include "ui/Knob.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QLabel>
#include <QPushButton>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTextStream>
#include <QMenu>
#include <QContextMenuEvent>
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

class MainFormTest : public ::testing::Test, protected shelltest::ShellFixture {
protected:
    void SetUp() override { SetUpShell(); }
    void TearDown() override { TearDownShell(); }
};

// The load is started before the window is built, and the window is shown before any wait, so this
// checks the whole start-up path through to the status bar.
TEST_F(MainFormTest, ConnectsByItselfAndShowsTheLinkInTheStatusBar)
{
    startLoad();
    createForm();
    form->show();
    // This is read right after show() and before any wait, so the link must not be up yet.
    EXPECT_FALSE(CommOK) << "the port opens only after the window shows";
    ASSERT_TRUE(waitForLink());
    // The comm label may change only after the link is up, so it gets its own wait of up to 3 s.
    // The wait for the link itself comes first.
    EXPECT_TRUE(DelayMsUntil([this] { return label("LabelStatusBarComm") == QStringLiteral("Comm Successful"); }, 3000))
        << label("LabelStatusBarComm").toStdString();
    EXPECT_EQ(label("LabelStatusBarModel"), QStringLiteral("Model: KX-37 DC Electronic Load"));
    EXPECT_EQ(label("LabelStatusBarSystem"), QStringLiteral("Working Normally"));
    // The first successful connection writes the system section.
    EXPECT_TRUE(IniFile(iniPath()).ReadString(QStringLiteral("SystemPara"), QStringLiteral("CV_MAX"), QString()).size() > 0);
    // No message may be recorded during a normal start-up.
    EXPECT_TRUE(shown.empty());
}

// After the close, the last request the load sees must be the remote-off request. The shell flags
// and three sections of the parameter file must also show the shutdown state.
TEST_F(MainFormTest, ClosingReturnsTheLoadToPanelControlAndWritesTheTables)
{
    startLoad();
    createForm();
    form->show();
    ASSERT_TRUE(waitForLink());
    form->close();
    // This waits up to 2 s for the 0x05 request at 0x0500 to be last in the log. The checks below
    // only mean something once it has arrived.
    ASSERT_TRUE(sim->waitFor([](const QList<SimRequest>& log) {
        return !log.isEmpty() && log.last().function == 0x05 && log.last().start == 0x0500;
    }, 2000));
    const SimRequest last = sim->lastRequest();
    // The request's first value must be 0x0000, which the message below calls the remote coil
    // switched off.
    EXPECT_EQ(last.values.value(0), 0x0000) << "remote coil switched off";
    EXPECT_FALSE(sim->state().remote);
    EXPECT_TRUE(AppClosing);
    EXPECT_FALSE(PollEnabled);
    // The keys checked here come from three different sections, so each section was written at
    // close, not only the system one.
    const IniFile ini(iniPath());
    EXPECT_FALSE(ini.ReadString(QStringLiteral("ProgramPara"), QStringLiteral("RunListModeIndex"), QString()).isEmpty());
    EXPECT_FALSE(ini.ReadString(QStringLiteral("TestPara"), QStringLiteral("TestDBName"), QString()).isEmpty());
    EXPECT_EQ(ini.ReadString(QStringLiteral("SystemPara"), QStringLiteral("PreSysDecimal"), QString()), QStringLiteral("."));
}

TEST_F(MainFormTest, PortThatCannotBeOpenedGivesOneMessageAndNoRetry)
{
    // CommPort names a path inside the temporary folder that is never created, so opening the port
    // must fail. The " (USB)" suffix is part of the value as written.
    writeIni(QStringLiteral("[SystemPara]\r\nCommPort=%1 (USB)\r\nManualLanguage=1\r\nAutoDetectLanguage=0\r\n")
                 .arg(folder.filePath(QStringLiteral("no-such-port"))));
    createForm();
    form->show();
    // This waits up to 5 s for the first message about the failed open.
    ASSERT_TRUE(DelayMsUntil([this] { return !shown.empty(); }, 5000));
    DelayMs(1500);   // more than the one-second retry: no second attempt, no second message
    // Exactly one message after the wait: the failure is reported once and not retried.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].kind, MessageKind::UnhandledError);
    EXPECT_FALSE(CommOK);
    // After the failure, the status bar keeps its waiting text instead of showing a failure text.
    EXPECT_EQ(label("LabelStatusBarComm"), QStringLiteral("Comm Waiting..."));
}

TEST_F(MainFormTest, PagesShowTheirPanelsOnly)
{
    // No load is started, so page switching is checked without a link.
    createForm();
    form->show();
    const char* page0[] = {"PanelHotKeyMain", "PanelDynamicMain", "PanelVoltageScanMain"};
    const char* page1[] = {"PanelProgramSetMain", "PanelProgramRunMain"};
    const char* page2[] = {"PanelTestSetMain", "PanelTestRunMain"};
    auto visible = [&](const char* name) { return form->findChild<QWidget*>(QString::fromLatin1(name))->isVisible(); };
    // The order 1, 2, 0 enters and leaves every page at least once, and it ends back on page 0.
    for (int page : {1, 2, 0}) {
        SCOPED_TRACE(page);
        form->SetPageControlShow(page);
        EXPECT_EQ(CurrentPage, page);
        // Each group of panels must be visible only while its own page is current.
        for (const char* n : page0) EXPECT_EQ(visible(n), page == 0) << n;
        for (const char* n : page1) EXPECT_EQ(visible(n), page == 1) << n;
        for (const char* n : page2) EXPECT_EQ(visible(n), page == 2) << n;
        for (int tab = 0; tab < 3; ++tab) {
            auto* t = form->findChild<QWidget*>(QStringLiteral("LabelSelectPage%1").arg(tab + 1));
            // The tab of the current page has an arrow cursor, and the other two tabs have a
            // pointing hand.
            EXPECT_EQ(t->cursor().shape(), tab == page ? Qt::ArrowCursor : Qt::PointingHandCursor);
        }
    }
}

TEST_F(MainFormTest, LockKeepsOnlyTheNamedControls)
{
    createForm();
    const QList<QWidget*> controls = form->LockableControls();
    const QStringList expected = {"iPlotCurrent", "iPlotVRP", "iKnobVCRP", "PanelCustomSetValueMain",
                                  "ImageButtonSystemConfig", "ImageButtonSystemBattery", "ImageButtonSystemSave",
                                  "ImageButtonSystemOpen", "PanelControlStateMain", "PanelOperationModeMain",
                                  "PanelHotKeyMain", "PanelDynamicMain", "PanelVoltageScanMain", "PanelProgramRunMain",
                                  "PanelProgramSetMain", "PanelProgramRunOption", "PanelTestSetMain", "PanelTestRunMain",
                                  "ButtonResultsQueryTest", "ButtonResultsQueryBattery"};
    QStringList names;
    for (QWidget* w : controls)
        names << w->objectName();
    // The names are compared as one space-joined string, so both the set of lockable controls and
    // their order must match.
    EXPECT_EQ(names.join(' ').toStdString(), expected.join(' ').toStdString());

    QWidget* plot = form->findChild<QWidget*>(QStringLiteral("iPlotCurrent"));
    QWidget* scan = form->findChild<QWidget*>(QStringLiteral("PanelVoltageScanMain"));
    // Locking with an exception list must leave exactly the two given widgets enabled among the
    // lockable ones.
    form->LockFormControls(false, {plot, scan});
    for (QWidget* w : controls)
        EXPECT_EQ(w->isEnabled(), w == plot || w == scan) << w->objectName().toStdString();
    // Unlocking takes no exception list and must re-enable every lockable control, including the
    // ones that were excepted.
    form->LockFormControls(true);
    for (QWidget* w : controls)
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

TEST_F(MainFormTest, LanguageSwitchFollowsTheStatusBarRule)
{
    createForm();
    // In these tests, 1 is English and 0 is Chinese, as the text checks below show.
    ASSERT_EQ(AppliedLanguage, 1) << "manual English is the default without a locale match";
    auto* system = form->findChild<QLabel*>(QStringLiteral("LabelStatusBarSystem"));

    // The system label is first set to the exact English "normal" text, so the switch has a known
    // text to translate.
    system->setText(QStringLiteral("Working Normally"));
    form->ChangeLanguage(0);
    EXPECT_EQ(system->text(), QStringLiteral("系统正常"));
    EXPECT_EQ(label("LabelSelectPage1"), QStringLiteral("快速设置"));
    // The resistance unit follows the language too: "Ω" in Chinese and "Oh" in English.
    EXPECT_EQ(ResistanceUnit, QStringLiteral("Ω"));

    // A status text the switch does not know must be left as it is when the language changes.
    system->setText(QStringLiteral("something else"));
    form->ChangeLanguage(1);
    EXPECT_EQ(system->text(), QStringLiteral("something else"));
    EXPECT_EQ(label("LabelSelectPage1"), QStringLiteral("QuickSet"));
    EXPECT_EQ(ResistanceUnit, QStringLiteral("Oh"));

    // The language already applied re-applies nothing.
    auto* tab = form->findChild<QLabel*>(QStringLiteral("LabelSelectPage2"));
    // A marker on the second tab shows whether ChangeLanguage(1) rewrote any text. It must not,
    // because language 1 is already applied.
    tab->setText(QStringLiteral("marker"));
    form->ChangeLanguage(1);
    EXPECT_EQ(tab->text(), QStringLiteral("marker"));
}

TEST_F(MainFormTest, HelpNamesTheMissingManual)
{
    // No manual is copied into the folder here, so help must report the missing page and must
    // never call the opener.
    std::vector<QUrl> opened;
    // The opener is replaced by one that records each URL and reports success.
    const ManualOpener previous = SetManualOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    createForm();
    form->ImageButtonSystemHelpClick();
    // The previous opener is restored before any ASSERT, so a failing assertion cannot leave the
    // recording opener in place for later tests.
    SetManualOpener(previous);
    ASSERT_EQ(shown.size(), 1u);
    // The message must contain the full path of the English index page inside the form's folder.
    EXPECT_TRUE(shown[0].text.contains(folder.filePath(QStringLiteral("manual/en/index.html"))))
        << shown[0].text.toStdString();
    EXPECT_TRUE(opened.empty());
}

// One help case: the language to apply, whether F1 or the button asks for help, and the page path,
// relative to the temporary folder, that the opener must receive.
struct HelpCase {
    quint8 language;
    bool byF1;
    const char* page;
};

// Help and F1 open the manual of the interface language in the desktop's browser (the
// opener sees the address); the manual is the one the build placed beside the program.
TEST_F(MainFormTest, HelpAndF1OpenTheManualOfTheLanguage)
{
    const QString shipped = TestBinaryPath(QStringLiteral("manual"));
    // Both shipped index pages must exist before they are copied. Otherwise the failure would look
    // like a help fault.
    ASSERT_TRUE(QFileInfo::exists(shipped + QStringLiteral("/en/index.html"))) << "the build copies the manual";
    ASSERT_TRUE(QFileInfo::exists(shipped + QStringLiteral("/zh/index.html")));
    for (const char* language : {"en", "zh"}) {
        // Only index.html of each language is copied into the form's own folder, which is where
        // help looks for it.
        QDir().mkpath(folder.filePath(QStringLiteral("manual/%1").arg(QLatin1String(language))));
        QFile::copy(QStringLiteral("%1/%2/index.html").arg(shipped, QLatin1String(language)),
                    folder.filePath(QStringLiteral("manual/%1/index.html").arg(QLatin1String(language))));
    }
    std::vector<QUrl> opened;
    const ManualOpener previous = SetManualOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    createForm();
    form->show();
    form->activateWindow();
    // F1 is sent as a key click to the window, so the window must be active before the cases run.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    const HelpCase cases[] = {{1, false, "manual/en/index.html"}, {1, true, "manual/en/index.html"},
                              {0, false, "manual/zh/index.html"}, {0, true, "manual/zh/index.html"}};
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(std::string(c.page) + (c.byF1 ? " by F1" : " by the button"));
        // UILanguage and the window's applied language are set to the same value for each case.
        UILanguage = c.language;
        form->ChangeLanguage(c.language);
        // The list is cleared for each case, so a size of 1 means exactly one open per trigger.
        opened.clear();
        if (c.byF1)
            QTest::keyClick(form.get(), Qt::Key_F1);
        else
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("ImageButtonSystemHelp")), Qt::LeftButton);
        ASSERT_EQ(opened.size(), 1u);
        // The URL must be the local-file URL of the copy in the temporary folder, not of the
        // shipped manual.
        EXPECT_EQ(opened[0], QUrl::fromLocalFile(folder.filePath(QString::fromLatin1(c.page))));
    }
    SetManualOpener(previous);
    EXPECT_TRUE(shown.empty());
}

TEST_F(MainFormTest, OpeningAConfigurationAppliesItWithoutReconnecting)
{
    startLoad(QStringLiteral("OperationMode=2\r\n"));
    createForm();
    form->show();
    ASSERT_TRUE(waitForLink());
    // The title names the settings and the line the window works with.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Taurex - syscfg.ini - %1").arg(sim->portPath()));
    const QString saved = folder.filePath(QStringLiteral("bench.Par"));
    ASSERT_TRUE(form->SaveConfigurationTo(saved));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Taurex - bench.Par - %1").arg(sim->portPath()));

    // The saved copy, edited to CV with a new curve width, opened again.
    IniFile(saved).WriteString(QStringLiteral("SystemPara"), QStringLiteral("OperationMode"), QStringLiteral("1"));
    IniFile(saved).WriteString(QStringLiteral("SystemPara"), QStringLiteral("CurveLineWidth"), QStringLiteral("3"));
    // The log is cleared so that the poll count and the 0x0B04 check only see requests made after
    // the open.
    sim->clearLog();
    ASSERT_TRUE(form->OpenConfigurationFrom(saved));
    // OperationMode 1 in the file must turn into ModeCV in LoadStatus.
    EXPECT_EQ(LoadStatus.Mode, ModeCV);
    EXPECT_EQ(SystemPara.CurveLineWidth, 3);
    // The link goes on polling, past the moment a reconnection would have started.
    QElapsedTimer since;
    since.start();
    // This counts the 0x03 requests at 0x0B00, which are the link's regular polls.
    const auto polls = [this] {
        int count = 0;
        for (const SimRequest& r : sim->requests())
            count += r.function == 0x03 && r.start == 0x0B00;
        return count;
    };
    // Both conditions must hold: at least 10 polls and at least 300 ms since the open. Together
    // they keep the check running past the point where a reconnection would have begun.
    EXPECT_TRUE(DelayMsUntil([&] { return polls() >= 10 && since.elapsed() >= 300; }, 5000))
        << "the link fell silent after the configuration was opened: " << polls() << " polls";
    // Any request at 0x0B04 after the open counts as a reconnection, because connecting reads the
    // mode and model there.
    for (const SimRequest& r : sim->requests())
        EXPECT_NE(r.start, 0x0B04) << "the mode and model were read again: the link reconnected";

    // A file that does not exist must make the open return false and give exactly one message
    // containing "does not exist".
    EXPECT_FALSE(form->OpenConfigurationFrom(folder.filePath(QStringLiteral("missing.Par"))));
    ASSERT_EQ(shown.size(), 1u) << "a configuration that cannot be opened is reported";
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("does not exist"))) << shown[0].text.toStdString();
}

TEST_F(MainFormTest, TheRecentConfigurationsAreARightClickAwayOnOpenConfig)
{
    startLoad();
    createForm();
    form->show();
    ASSERT_TRUE(waitForLink());
    // Saving a, then b, then a again means the recent list must hold a once, ahead of b.
    ASSERT_TRUE(form->SaveConfigurationTo(folder.filePath(QStringLiteral("a.Par"))));
    ASSERT_TRUE(form->SaveConfigurationTo(folder.filePath(QStringLiteral("b.Par"))));
    ASSERT_TRUE(form->SaveConfigurationTo(folder.filePath(QStringLiteral("a.Par"))));

    auto* open = form->findChild<QPushButton*>(QStringLiteral("ImageButtonSystemOpen"));
    ASSERT_NE(open, nullptr);
    // The right click is built as a mouse-reason context-menu event at (5, 5) and sent straight to
    // the button.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), open->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(open, &click);
    // The menu is looked up by object name as a child of the form, after the event has been
    // handled.
    auto* menu = form->findChild<QMenu*>(QStringLiteral("ImageButtonSystemOpenRecentFiles"));
    ASSERT_NE(menu, nullptr) << "no menu of recent configurations";
    QStringList names;
    for (QAction* action : menu->actions())
        names << action->text();
    EXPECT_EQ(names, (QStringList{"a.Par", "b.Par"})) << "newest first, each once";
    // Triggering the second entry must open b.Par, which the title then names.
    menu->actions()[1]->trigger();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Taurex - b.Par - %1").arg(sim->portPath()));
    menu->close();
}

// Confirming the settings dialog on the real main window: a manual language change
// switches the window at once; confirming without a change re-applies nothing; the
// link reconnects 100 ms later either way.
TEST_F(MainFormTest, ConfirmedSettingsSwitchTheLanguageAtOnceAndOnlyWhenItChanged)
{
    // The port cannot be opened, and the language is set to manual Chinese. The start-up therefore
    // applies language 0 without a link.
    writeIni(QStringLiteral("[SystemPara]\r\nCommPort=%1\r\nAutoDetectLanguage=0\r\nManualLanguage=0\r\n")
                 .arg(folder.filePath(QStringLiteral("no-such-port"))));
    createForm();
    ASSERT_EQ(UILanguage, 0);
    EXPECT_EQ(label("LabelSelectPage1"), QStringLiteral("快速设置"));
    // The reconnect timer is stopped first, so its being active afterwards proves that
    // ApplySysConfig started it.
    form->Link().TimerSetCommPara.stop();

    SysConfigValues values = SysConfigValuesFromSystemPara();
    // Turning detection off and ManualChinese to false asks for manual English, which is a change
    // from the Chinese in the ini.
    values.AutoDetectLanguage = false;
    values.ManualChinese = false;
    ASSERT_TRUE(ApplySysConfig(values, *form));
    EXPECT_EQ(UILanguage, 1);
    EXPECT_EQ(label("LabelSelectPage1"), QStringLiteral("QuickSet"));
    EXPECT_EQ(label("LabelOperationModeCV"), QStringLiteral("Voltage"));
    EXPECT_EQ(ResistanceUnit, QStringLiteral("Oh"));
    EXPECT_TRUE(form->Link().TimerSetCommPara.isActive());
    // The reconnection is scheduled 100 ms after the apply.
    EXPECT_EQ(form->Link().TimerSetCommPara.interval(), 100);
    // The change is also written to syscfg.ini as ManualLanguage=1.
    EXPECT_EQ(IniFile(iniPath()).ReadInteger(QStringLiteral("SystemPara"), QStringLiteral("ManualLanguage"), -1), 1);

    // Unchanged language: the window's texts are not touched again.
    auto* tab = form->findChild<QLabel*>(QStringLiteral("LabelSelectPage3"));
    tab->setText(QStringLiteral("marker"));
    // Values read back from SystemPara now hold English, so this apply changes no language. The
    // marker on the third tab must survive it.
    ASSERT_TRUE(ApplySysConfig(SysConfigValuesFromSystemPara(), *form));
    EXPECT_EQ(tab->text(), QStringLiteral("marker"));
}

TEST_F(MainFormTest, ChangeOpenWhenClosingReachesTheLoadBeforePanelControl)
{
    showActiveAndConnected();
    // An ASSERT failing inside the helper only returns from the helper, so the test stops here
    // instead.
    if (HasFatalFailure())
        return;
    auto* knob = form->findChild<Knob*>(QStringLiteral("iKnobVCRP"));
    ASSERT_TRUE(knob);
    knob->setFocus();
    // Page Up pressed, not yet released, as the window closes: the closing takes the focus
    // off the knob first, so the new value goes out while the load is still under PC control.
    QTest::keyPress(knob, Qt::Key_PageUp);
    // The press alone must already have moved the knob above zero.
    ASSERT_GT(knob->position(), 0);
    // The log is cleared so the indices below only count requests caused by the close.
    sim->clearLog();
    form->close();
    ASSERT_TRUE(sim->waitFor([](const QList<SimRequest>& log) {
        for (const SimRequest& r : log)
            if (r.function == 0x05 && r.start == 0x0500)
                return true;
        return false;
    }, 2000));
    DelayMs(300);   // anything sent after the remote-off would arrive meanwhile
    const QList<SimRequest> log = sim->requests();
    qsizetype setValue = -1, remoteOff = -1;
    for (qsizetype i = 0; i < log.size(); ++i) {
        // The loop keeps the last index of each kind. The set-value write with command code 1 must
        // come before the remote-off request.
        if (log[i].function == 0x10 && log[i].start == 0x0A00 && log[i].commandCode == 1)
            setValue = i;
        if (log[i].function == 0x05 && log[i].start == 0x0500)
            remoteOff = i;
    }
    ASSERT_GE(setValue, 0) << "the set value never reached the load";
    EXPECT_LT(setValue, remoteOff);
    // The remote-off request must be the very last request the load receives.
    EXPECT_EQ(remoteOff, log.size() - 1) << "nothing follows the hand-back to panel control";
    // PresetI must equal the knob's position, so the value that went out is the one the key press
    // produced.
    EXPECT_DOUBLE_EQ(LoadStatus.PresetI, knob->position());
    EXPECT_FALSE(PollEnabled);
}

} // namespace
