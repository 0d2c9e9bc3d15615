// The "Result store" group as an operator fills it: the fields enable with the server
// choice, what is stored (never a password), and "Test connection" answering for a
// working server, a wrong port and incomplete settings, in both languages.
#include "results/ResultStoreGroup.h"
#include "tests/resultserver/ServerTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>

using namespace servertest;

namespace {
class ResultStoreGroupTest : public ServerTest {
protected:
    // findChild matches both the object name and the type and returns null when either differs, so
    // the names used below must match the group's own object names exactly.
    template <typename T>
    T* Control(const char* name) { return group_.findChild<T*>(QString::fromLatin1(name)); }

    // Presses the button and waits for the answer.
    QString Test()
    {
        // The spy exists before the click, so an answer emitted while click() is still running is
        // already counted and the wait is skipped; otherwise it waits up to 30 s. The answer text
        // is returned even if the wait times out.
        QSignalSpy answered(&group_, &ResultStoreGroup::connectionTested);
        Control<QPushButton>("ButtonResultTestConnection")->click();
        EXPECT_TRUE(answered.count() > 0 || answered.wait(30000));
        return group_.TestAnswer();
    }

    // Saves a picture only when TAUREX_SCREENSHOTS names a folder; with it unset or empty no file
    // is written.
    void SavePicture(const QString& name)
    {
        const QString folder = qEnvironmentVariable("TAUREX_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        // mkpath also creates missing parent folders, and adjustSize brings the group to its size
        // hint so the picture shows it as laid out.
        QDir().mkpath(folder);
        group_.adjustSize();
        EXPECT_TRUE(group_.grab().save(QDir(folder).filePath(name)));
    }

    // gtest builds a new fixture, and so a new group, for each test.
    ResultStoreGroup group_;
};
} // namespace

TEST_F(ResultStoreGroupTest, ServerFieldsFollowTheChoiceAndAreStoredWithoutAPassword)
{
    // Empty settings load as the files choice, with the server fields and the test button disabled
    // and the station filled with DefaultStationName().
    group_.Load(ResultStoreSettings{});
    EXPECT_TRUE(Control<QRadioButton>("RadioResultStoreFiles")->isChecked());
    EXPECT_FALSE(Control<QLineEdit>("EditResultHost")->isEnabled());
    EXPECT_FALSE(Control<QPushButton>("ButtonResultTestConnection")->isEnabled());
    EXPECT_EQ(Control<QLineEdit>("EditResultStation")->text(), DefaultStationName());

    // click() rather than setChecked, so the group reacts to the choice as it would to the
    // operator and enables the server fields.
    Control<QRadioButton>("RadioResultStoreServer")->click();
    EXPECT_TRUE(Control<QLineEdit>("EditResultHost")->isEnabled());
    EXPECT_TRUE(Control<QPushButton>("ButtonResultTestConnection")->isEnabled());
    // No field anywhere takes a password.
    for (QLineEdit* edit : group_.findChildren<QLineEdit*>())
        EXPECT_NE(edit->echoMode(), QLineEdit::Password) << edit->objectName().toStdString();
    // The host stays as loaded from empty settings, so validation in language 1 (English, as in
    // the cases below) names the host.
    EXPECT_TRUE(group_.Validate(1).contains(QStringLiteral("host name")));

    // Stored into a fresh file in a temporary folder: the file must read back equal, and storing
    // must also make these the active settings.
    group_.Load(Settings(QStringLiteral("Bench 9")));
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("syscfg.ini"));
    ASSERT_TRUE(group_.Store(ini));
    EXPECT_EQ(ReadResultStoreSettings(ini), Settings(QStringLiteral("Bench 9")));
    EXPECT_EQ(ActiveResultStoreSettings(), Settings(QStringLiteral("Bench 9")));
    // The active settings are process-wide, so they are reset to the files default for the tests
    // that follow.
    SetActiveResultStoreSettings(ResultStoreSettings{});
}

TEST_F(ResultStoreGroupTest, TestConnectionAnswersInTheLanguageOfTheDialog)
{
    // language 1 is English and 0 Chinese; change edits the settings before loading (null leaves
    // them as they are); ok is the expected argument of connectionTested; words must appear in the
    // answer.
    struct Case {
        const char* name;
        quint8 language;
        std::function<void(ResultStoreSettings&)> change;
        bool ok;
        const char* words;
    };
    const Case cases[] = {
        {"working server", 1, nullptr, true, "Connected"},
        {"working server, Chinese", 0, nullptr, true, "连接成功"},
        {"nothing listens on the port", 1, [](ResultStoreSettings& s) { s.Port = 1; }, false, "cannot be reached"},
        {"nothing listens, Chinese", 0, [](ResultStoreSettings& s) { s.Port = 1; }, false, "无法连接结果服务器"},
        {"no database name", 1, [](ResultStoreSettings& s) { s.Database.clear(); }, false, "name of the database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResultStoreSettings s = Settings();
        if (c.change)
            c.change(s);
        group_.ChangeLanguage(c.language);
        group_.Load(s);
        // A second spy, next to the one inside Test(), keeps every emission for this case so its
        // bool argument can be checked.
        QSignalSpy answered(&group_, &ResultStoreGroup::connectionTested);
        const QString answer = Test();
        ASSERT_GE(answered.count(), 1);
        EXPECT_EQ(answered.last().value(0).toBool(), c.ok);
        EXPECT_TRUE(answer.contains(QString::fromUtf8(c.words))) << answer.toStdString();
        // The button must be usable again after each answer so the next case can press it.
        EXPECT_TRUE(Control<QPushButton>("ButtonResultTestConnection")->isEnabled());
    }
}

TEST_F(ResultStoreGroupTest, EveryCaptionFitsInBothLanguages)
{
    group_.Load(Settings());
    // English first, then Chinese.
    for (quint8 language : {quint8(1), quint8(0)}) {
        group_.ChangeLanguage(language);
        // Run a test first so the answer label holds text in this language; empty labels would be
        // skipped.
        Test();
        group_.adjustSize();
        // Shown, so every child has a real size to compare with its size hint.
        group_.show();
        for (QLabel* label : group_.findChildren<QLabel*>()) {
            // Wrapping labels may be narrower than their hint by design, and empty ones have
            // nothing to clip.
            if (label->wordWrap() || label->text().isEmpty())
                continue;
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        }
        // QAbstractButton covers both the push buttons and the radio buttons.
        for (QAbstractButton* button : group_.findChildren<QAbstractButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        SavePicture(language == 0 ? QStringLiteral("settings_result_store_zh.png") : QStringLiteral("settings_result_store_en.png"));
        group_.hide();
    }
}
