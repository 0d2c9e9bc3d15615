// The two quick-function dialogs in both languages, also when the language changes while
// one is open.
#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "quick/SetDynamic_unit.h"
#include "quick/SetHotKey_unit.h"
#include "ui/Language.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// The application posts the language change to every open window.
void SwitchLanguage(quint8 language)
{
    UILanguage = language;
    InstallLanguage(language);
    // Delivers only the queued LanguageChange events, and at once, so every open dialog has
    // retranslated before the caller reads its texts; without this the events would wait for the
    // event loop, which these tests never run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

// Each test starts in language 0, whose texts are the Chinese ones below, with the resistance unit
// set to Ω; TearDown installs language 1, the English texts, for whatever runs next.
class QuickDialogLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ResetFeatureParaState();
        UILanguage = 0;
        // The CR case expects this unit string on the hot-key dialog's unit label.
        ResistanceUnit = QStringLiteral("Ω");
        InstallLanguage(0);
    }
    void TearDown() override
    {
        InstallLanguage(1);
        ResetSharedState();
        ResetFeatureParaState();
    }
};

TEST_F(QuickDialogLanguage, HotKeyDialogNamesTheQuantityOfTheMode)
{
    const struct {
        int mode;
        const char* chinese;
        const char* english;
        const char* unit;
    } cases[] = {
        {ModeCV, " 电压", " Voltage", "V"},
        {ModeCC, " 电流", " Current", "A"},
        {ModeCR, " 电阻", " Resistance", "Ω"},
        {ModeCW, " 功率", " Power", "W"},
    };
    // For each mode the dialog is built in language 0 and then switched to language 1 while still
    // open; only the quantity label is checked again after the switch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.english);
        SwitchLanguage(0);
        // Set again before each dialog is built, since the CR case reads it as the unit shown.
        ResistanceUnit = QStringLiteral("Ω");
        TSetHotKeyForm form(c.mode, 1);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("设置热键"));
        EXPECT_EQ(form.LabelHot->text(), QString::fromUtf8(c.chinese));
        EXPECT_EQ(form.LabelHotUnit->text(), QString::fromUtf8(c.unit));
        EXPECT_EQ(form.ButtonOk->text(), QStringLiteral("OK"));         // the same in both languages
        EXPECT_EQ(form.ButtonCancel->text(), QStringLiteral("Cancel"));
        // Switched while open.
        SwitchLanguage(1);
        EXPECT_EQ(form.LabelHot->text(), QString::fromUtf8(c.english));
    }
}

TEST_F(QuickDialogLanguage, DynamicDialogLabelsAndButtons)
{
    TSetDynamicForm form(1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("设置动态参数"));
    const QStringList chinese{form.LabelLevelA->text(), form.LabelWidthA->text(), form.LabelRising->text(),
                              form.LabelLevelB->text(), form.LabelWidthB->text(), form.LabelFalling->text(),
                              form.ButtonOk->text(), form.ButtonCancel->text()};
    // The labels keep the leading space of their texts, as the hot-key dialog's quantity label
    // does.
    EXPECT_EQ(chinese, (QStringList{" 电流A", " 脉宽A", " 上升沿", " 电流B", " 脉宽B", " 下降沿", "确定", "取消"}));

    SwitchLanguage(1);
    const QStringList english{form.LabelLevelA->text(), form.LabelWidthA->text(), form.LabelRising->text(),
                              form.LabelLevelB->text(), form.LabelWidthB->text(), form.LabelFalling->text(),
                              form.ButtonOk->text(), form.ButtonCancel->text()};
    EXPECT_EQ(english, (QStringList{" LevelA", " WidthA", " Rising", " LevelB", " WidthB", " Falling", "OK", "Cancel"}));
    // The title is retranslated as well as the labels and buttons.
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Transition Setting"));
}

// The small dialogs are wide enough for their whole title beside the title bar's icon and
// buttons, in both languages (the Transition dialog's title was cut).
TEST_F(QuickDialogLanguage, SmallDialogsShowTheirWholeTitle)
{
    // Dialogs are built after each switch and shown, so their width is the one they really take on
    // screen.
    for (quint8 language : {0, 1}) {
        SCOPED_TRACE(int(language));
        SwitchLanguage(language);
        TSetDynamicForm dynamic(1);
        TSetHotKeyForm hotKey(ModeCC, 1);
        for (QDialog* dialog : std::initializer_list<QDialog*>{&dynamic, &hotKey}) {
            dialog->show();
            QFont titleFont = dialog->font();
            titleFont.setBold(true);
            // The title is measured in a bold version of the dialog font, and 150 pixels are added
            // for the icon and title-bar buttons.
            EXPECT_GE(dialog->width(), QFontMetrics(titleFont).horizontalAdvance(dialog->windowTitle()) + 150)
                << dialog->windowTitle().toStdString();
            dialog->hide();
        }
    }
}

} // namespace
