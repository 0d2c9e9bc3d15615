// The result server in the main window: with the server back end in syscfg.ini the status
// bar says whether the server can be reached (also while nothing waits), counts the rows
// waiting for upload (rows left by an earlier program included) and says why they wait;
// with local files it shows nothing. Both languages.
#include "LoadlessWindowTest.h"

#include "app/IniFile.h"
#include "app/Waits.h"
#include "console/settings/SysConfig_Unit.h"
#include "results/ResultStore.h"
#include "results/ResultStoreSettings.h"
#include "results/ResultUploader.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>

namespace {

class ResultStoreStatusTest : public LoadlessWindowTest {
protected:
    void TearDown() override
    {
        LoadlessWindowTest::TearDown();
        SetActiveResultStoreSettings(ResultStoreSettings{});
    }
    void UseServerNobodyListensOn()
    {
        QFile ini(folder.filePath(QStringLiteral("syscfg.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[ResultStore]\r\nBackend=postgresql\r\nHost=127.0.0.1\r\nPort=1\r\nDatabase=lab\r\nUser=bench\r\nStation=Bench 7\r\n");
    }
    QLabel* Status() const { return form->findChild<QLabel*>(QStringLiteral("LabelStatusBarResults")); }
    static QVector<AutoTestResultRow> Run(int steps)
    {
        return QVector<AutoTestResultRow>(steps, AutoTestResultRow{QStringLiteral("CC"), 1, QStringLiteral("V"), 1, 2, 0, 0.1, QStringLiteral("Pass")});
    }
    void SavePicture(const QString& name)
    {
        const QString pictures = qEnvironmentVariable("TAUREX_SCREENSHOTS");
        if (!pictures.isEmpty()) {
            EXPECT_TRUE(form->statusBar()->grab().save(QDir(pictures).filePath(name)));
        }
    }
};

} // namespace

TEST_F(ResultStoreStatusTest, StatusBarSaysTheServerIsNotReachableAndCountsTheRowsWaiting)
{
    UseServerNobodyListensOn();
    createForm();
    ASSERT_NE(form->ResultUpload(), nullptr);
    EXPECT_EQ(form->ResultUpload()->Settings().Station, QStringLiteral("Bench 7"));
    ASSERT_NE(Status(), nullptr);
    // Nothing waits yet, and the server was never there: the status says so.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status()->text() == QStringLiteral("Result server: not reachable"); }, 20000))
        << Status()->text().toStdString();
    EXPECT_TRUE(Status()->toolTip().contains(QStringLiteral("cannot be reached"))) << Status()->toolTip().toStdString();
    // Runs saved now wait, counted.
    ASSERT_EQ(SaveAutoTestRun(folder.path(), QStringLiteral("GoNG"), Run(3), QDateTime::currentDateTime()), SaveResult::Saved);
    ASSERT_EQ(SaveAutoTestRun(folder.path(), QStringLiteral("GoNG"), Run(2), QDateTime::currentDateTime()), SaveResult::Saved);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Status()->text() == QStringLiteral("Result server: not reachable, 5 rows waiting");
    }, 20000)) << Status()->text().toStdString();
    EXPECT_TRUE(Status()->toolTip().contains(QStringLiteral("cannot be reached"))) << Status()->toolTip().toStdString();
    SavePicture(QStringLiteral("status_result_server_en.png"));
    form->ChangeLanguage(0);
    EXPECT_EQ(Status()->text(), QStringLiteral("结果服务器：无法连接，5 行待上传"));
    EXPECT_TRUE(Status()->toolTip().contains(QStringLiteral("无法连接结果服务器")));
    SavePicture(QStringLiteral("status_result_server_zh.png"));
}

TEST_F(ResultStoreStatusTest, RowsLeftWaitingByAnEarlierProgramAreCountedAtTheStart)
{
    UseServerNobodyListensOn();
    SetActiveResultStoreSettings(ReadResultStoreSettings(folder.filePath(QStringLiteral("syscfg.ini"))));
    ASSERT_EQ(SaveAutoTestRun(folder.path(), QStringLiteral("GoNG"), Run(3), QDateTime::currentDateTime()), SaveResult::Saved);
    createForm();
    ASSERT_NE(Status(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status()->text().startsWith(QStringLiteral("Result server: not reachable, 3 rows waiting")); }, 20000))
        << Status()->text().toStdString();
}

TEST_F(ResultStoreStatusTest, LocalFilesShowNoServerStatusAndMarkNothing)
{
    createForm();
    EXPECT_EQ(form->ResultUpload(), nullptr);
    EXPECT_TRUE(Status() == nullptr || Status()->isHidden());
    EXPECT_FALSE(ActiveResultStoreSettings().UsesServer());
}

TEST_F(ResultStoreStatusTest, StoringAnotherStoreStartsOrStopsTheUploader)
{
    createForm();
    ASSERT_EQ(form->ResultUpload(), nullptr);
    const QString ini = folder.filePath(QStringLiteral("syscfg.ini"));
    ResultStoreSettings server;
    server.Backend = ResultBackend::PostgreSql;
    server.Host = QStringLiteral("127.0.0.1");
    server.Port = 1;
    server.Database = QStringLiteral("lab");
    server.User = QStringLiteral("bench");
    server.Station = QStringLiteral("Bench 7");
    // What the settings dialog's group does on OK: write the section and make it active.
    ASSERT_TRUE(WriteResultStoreSettings(ini, server));
    SetActiveResultStoreSettings(server);
    form->ApplyResultStoreSettings();
    ASSERT_NE(form->ResultUpload(), nullptr);
    EXPECT_EQ(form->ResultUpload()->Settings(), server);
    EXPECT_FALSE(Status()->isHidden());
    // Another station: a new uploader for it.
    server.Station = QStringLiteral("Bench 8");
    ASSERT_TRUE(WriteResultStoreSettings(ini, server));
    SetActiveResultStoreSettings(server);
    form->ApplyResultStoreSettings();
    ASSERT_NE(form->ResultUpload(), nullptr);
    EXPECT_EQ(form->ResultUpload()->Settings().Station, QStringLiteral("Bench 8"));
    // Back to local files.
    server.Backend = ResultBackend::Files;
    ASSERT_TRUE(WriteResultStoreSettings(ini, server));
    form->ApplyResultStoreSettings();
    EXPECT_EQ(form->ResultUpload(), nullptr);
    EXPECT_TRUE(Status()->isHidden());
    EXPECT_FALSE(ActiveResultStoreSettings().UsesServer());
}

// The settings dialog's "Result store" group: refused settings keep the dialog open on the
// field to fix and store nothing; accepted ones are stored (no password) and start the
// uploader at once. The dialog is saved as a picture in both languages.
TEST_F(ResultStoreStatusTest, SettingsDialogGroupStoresTheSectionAndStartsTheUploader)
{
    QStringList warnings;
    SetMessageHandler([&warnings](MessageKind, const QString&, const QString& text) {
        warnings << text;
        return MessageAnswer::Ok;
    });
    createForm();
    // The port of the fixture does not exist: the start-up says so a moment after the window
    // shows. That message comes first, so that only the dialog's own are counted below.
    ASSERT_TRUE(DelayMsUntil([&warnings] { return !warnings.isEmpty(); }, 10000));
    ASSERT_TRUE(warnings.first().contains(QStringLiteral("taurex-no-such-port"))) << warnings.first().toStdString();
    warnings.clear();
    auto dialog = std::make_unique<TSysConfigForm>(*form, form.get());
    dialog->PortLister = [] { return QList<PortBusKind>{}; };
    dialog->show();
    const auto field = [&dialog](const char* name) { return dialog->findChild<QWidget*>(QString::fromLatin1(name)); };
    ASSERT_NE(field("PanelResultStoreMain"), nullptr);
    auto* server = qobject_cast<QRadioButton*>(field("RadioResultStoreServer"));
    ASSERT_NE(server, nullptr);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(field("RadioResultStoreFiles"))->isChecked());

    server->click();
    QTest::mouseClick(qobject_cast<QPushButton*>(field("ButtonOk")), Qt::LeftButton);
    ASSERT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(warnings.first().contains(QStringLiteral("host name"))) << warnings.first().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->focusWidget(), field("EditResultHost"));
    EXPECT_FALSE(IniFile(folder.filePath(QStringLiteral("syscfg.ini"))).HasSection(QStringLiteral("ResultStore")));
    EXPECT_EQ(form->ResultUpload(), nullptr);

    qobject_cast<QLineEdit*>(field("EditResultHost"))->setText(QStringLiteral("127.0.0.1"));
    qobject_cast<QSpinBox*>(field("SpinResultPort"))->setValue(1);
    qobject_cast<QLineEdit*>(field("EditResultDatabase"))->setText(QStringLiteral("lab"));
    qobject_cast<QLineEdit*>(field("EditResultUser"))->setText(QStringLiteral("bench"));
    qobject_cast<QLineEdit*>(field("EditResultStation"))->setText(QStringLiteral("Bench 7"));
    for (quint8 language : {quint8(1), quint8(0)}) {
        dialog->ChangeLanguage(language);
        QApplication::processEvents();
        const QString pictures = qEnvironmentVariable("TAUREX_SCREENSHOTS");
        if (!pictures.isEmpty()) {
            EXPECT_TRUE(dialog->grab().save(QDir(pictures).filePath(
                language == 0 ? QStringLiteral("settings_result_store_dialog_zh.png") : QStringLiteral("settings_result_store_dialog_en.png"))));
        }
    }
    QTest::mouseClick(qobject_cast<QPushButton*>(field("ButtonOk")), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    const ResultStoreSettings stored = ReadResultStoreSettings(folder.filePath(QStringLiteral("syscfg.ini")));
    EXPECT_TRUE(stored.UsesServer());
    EXPECT_EQ(stored.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(stored.Port, 1);
    EXPECT_EQ(stored.Station, QStringLiteral("Bench 7"));
    QFile ini(folder.filePath(QStringLiteral("syscfg.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().toLower().contains("password"));
    ASSERT_NE(form->ResultUpload(), nullptr);
    EXPECT_EQ(form->ResultUpload()->Settings(), stored);
}
