// The main window's way to the stored results: its two buttons open the query windows of
// the program folder, captioned in the current language.
#include "app/DataStru.h"
#include "app/Messages.h"
#include "control/ConsoleFlags.h"
#include "results/QueryAutoTestForm_Unit.h"
#include "results/QueryBattTestForm_Unit.h"
#include "results/ResultStore.h"
#include "shell/MainForm_unit.h"
#include "ui/Language.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every message is answered Ok. No load is simulated, so the window runs without a link.
class ResultsEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ResetConsoleFlags();
        SetMessageHandler([](MessageKind, const QString&, const QString&) { return MessageAnswer::Ok; });
    }
    void TearDown() override
    {
        form.reset();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
        // Puts back language 1 for the tests that run after this one.
        InstallLanguage(1);
    }
    // Clicks a button of the main window and reports what the modal window showed.
    struct Seen { QString className, caption; QStringList files; };
    // The click opens a modal window and blocks in its event loop. The zero-delay timer queued
    // before the click runs inside that loop, reads the window and then closes it, so click() can
    // return. If no query window is modal, seen stays empty.
    Seen ClickAndLook(const char* button)
    {
        Seen seen;
        QTimer::singleShot(0, [&seen] {
            auto* window = qobject_cast<ResultQueryForm*>(QApplication::activeModalWidget());
            if (!window)
                return;
            // Called directly rather than waiting for the window's own timer.
            window->Timer1Timer();
            seen.className = QString::fromLatin1(window->metaObject()->className());
            seen.caption = window->windowTitle();
            auto* files = window->findChild<QComboBox*>(QStringLiteral("bsComboBoxFile"));
            for (int i = 0; i < files->count(); ++i)
                seen.files << files->itemText(i);
            window->close();
        });
        form->findChild<QPushButton*>(QString::fromLatin1(button))->click();
        // seen is captured by reference. This is valid only because the lambda runs before click()
        // returns.
        return seen;
    }

    QTemporaryDir folder;
    std::unique_ptr<TMainForm> form;
};

TEST_F(ResultsEntryTest, ButtonsOpenTheQueryWindowsOfTheProgramFolder)
{
    // One run with a single default row is saved under GoNG, so the test query window should list
    // only GoNG.db.
    ASSERT_EQ(SaveAutoTestRun(folder.path(), QStringLiteral("GoNG"), {{}}, QDateTime::currentDateTime()), SaveResult::Saved);
    BatteryResultLog log;
    // Opening and closing a battery log for Sample1 leaves Sample1.db for the battery query
    // window.
    ASSERT_EQ(log.Open(folder.path(), QStringLiteral("Sample1")), SaveResult::Saved);
    log.Close();
    form = std::make_unique<TMainForm>(folder.path());
    form->show();

    UILanguage = 1;
    InstallLanguage(1);
    // Delivers the queued language events before the captions are read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("ButtonResultsQueryTest"))->text(), "Query and Report");
    const Seen test = ClickAndLook("ButtonResultsQueryTest");
    EXPECT_EQ(test.className, "TQueryAutoTestForm");
    EXPECT_EQ(test.caption, "Query and Report");
    EXPECT_EQ(test.files, QStringList({"GoNG.db"}));

    UILanguage = 0;
    InstallLanguage(0);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("ButtonResultsQueryBattery"))->text(), "电池测试查询打印");
    const Seen battery = ClickAndLook("ButtonResultsQueryBattery");
    EXPECT_EQ(battery.className, "TQueryBattTestForm");
    EXPECT_EQ(battery.caption, "电池测试查询打印");
    EXPECT_EQ(battery.files, QStringList({"Sample1.db"}));

    // Both buttons show their whole caption in the top row.
    for (const char* name : {"ButtonResultsQueryTest", "ButtonResultsQueryBattery"}) {
        auto* button = form->findChild<QPushButton*>(QString::fromLatin1(name));
        // The text's advance in the button's own font must fit within the button's width.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << name;
    }
    if (const QString shots = qEnvironmentVariable("TAUREX_SCREENSHOTS"); !shots.isEmpty())
        form->grab().save(shots + QStringLiteral("/results_entry_main_zh.png"));

    // A running feature locks them with the rest of the window.
    form->LockFormControls(false);
    EXPECT_FALSE(form->findChild<QPushButton*>(QStringLiteral("ButtonResultsQueryTest"))->isEnabled());
    form->LockFormControls(true);
    EXPECT_TRUE(form->findChild<QPushButton*>(QStringLiteral("ButtonResultsQueryTest"))->isEnabled());
}

} // namespace
