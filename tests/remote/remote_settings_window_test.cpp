// The "Remote" group of the settings dialog in the main window: off by default, stored in
// [Remote] of syscfg.ini, starting and stopping the server on OK and at the next start,
// refusing an address or an allowed client that is none; and the window's remote
// indicators (where the port listens and who may connect, who holds the load) in both
// languages.
// With TAUREX_SCREENSHOT_DIR set, the dialog and the window are saved there.
#include "ScpiTestClient.h"
#include "app/IniFile.h"
#include "console/ConsoleController.h"
#include "console/ConsoleView.h"
#include "console/settings/SysConfig_Unit.h"
#include "remote/RemoteServer.h"
#include "shell/RemoteLoadAdapter.h"
#include "tests/shell/ShellTestSupport.h"
#include "ui/SwitchImage.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

// Binding to port 0 makes the system pick an unused localhost port, which is read back before the
// probe closes at scope end; 0 is returned when even that listen fails.
quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

void SaveShot(QWidget& widget, const QString& name)
{
    // Screenshots are optional: with the variable unset or empty nothing is grabbed, and the image
    // format follows the suffix of `name`.
    const QString folder = qEnvironmentVariable("TAUREX_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        widget.grab().save(folder + QLatin1Char('/') + name);
}

// Each test gets a fresh shell through SetUpShell, and leaves through TearDown, which releases the
// dialog before the shell.
class RemoteSettingsTest : public ::testing::Test, public shelltest::ShellFixture {
protected:
    void SetUp() override { SetUpShell(); }
    void TearDown() override
    {
        // The dialog was built on *form and parented to it, so it is dropped before the shell is
        // torn down.
        dialog.reset();
        TearDownShell();
    }
    void OpenDialog()
    {
        // Each call builds a new dialog and replaces any previous one held in `dialog`.
        dialog = std::make_unique<TSysConfigForm>(*form, form.get());
        // The lister returns no ports, so the dialog's contents do not depend on the serial ports
        // of the machine running the test.
        dialog->PortLister = [] { return QList<PortBusKind>{}; };
        dialog->show();
    }
    template <typename T>
    T* Field(const char* name)
    {
        // Fields are found by object name; a miss is reported with that name while the test goes
        // on with nullptr.
        T* field = dialog->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(field, nullptr) << name;
        return field;
    }
    void ClickOk() { QTest::mouseClick(Field<QPushButton>("ButtonOk"), Qt::LeftButton); }
    QString Stored(const char* key)
    {
        // "<missing>" is the default for an absent key, so a test can tell a key never written
        // from one written empty.
        return IniFile(iniPath()).ReadWholeString(QStringLiteral("Remote"), QString::fromLatin1(key), QStringLiteral("<missing>"));
    }

    std::unique_ptr<TSysConfigForm> dialog;
};

TEST_F(RemoteSettingsTest, GroupStartsAndStopsTheServerAndIsStored)
{
    // ManualLanguage=1 with detection off selects the English texts, which the status-bar caption
    // below is compared against.
    writeIni(QStringLiteral("[SystemPara]\r\nAutoDetectLanguage=0\r\nManualLanguage=1\r\n"));
    createForm();
    EXPECT_FALSE(form->Remote().IsListening());
    OpenDialog();
    EXPECT_FALSE(Field<QCheckBox>("CheckBoxRemoteEnabled")->isChecked());
    EXPECT_EQ(Field<QLineEdit>("EditRemoteAddress")->text(), "127.0.0.1");
    EXPECT_EQ(Field<QSpinBox>("SpinEditRemotePort")->value(), 5025);
    // The address field is disabled while the group is unchecked.
    EXPECT_FALSE(Field<QLineEdit>("EditRemoteAddress")->isEnabled());

    // A free port avoids clashing with the default 5025 or another run on the same machine.
    const quint16 port = FreePort();
    Field<QCheckBox>("CheckBoxRemoteEnabled")->setChecked(true);
    Field<QSpinBox>("SpinEditRemotePort")->setValue(port);
    Field<QSpinBox>("SpinEditRemoteIdleTimeout")->setValue(60);
    // The spaces around the list are trimmed on storing, as the Allow value below shows.
    Field<QLineEdit>("EditRemoteAllow")->setText(QStringLiteral(" 127.0.0.1, 192.168.10.0/24 "));
    ClickOk();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Stored("Enabled"), "1");
    EXPECT_EQ(Stored("Address"), "127.0.0.1");
    EXPECT_EQ(Stored("Port"), QString::number(port));
    EXPECT_EQ(Stored("IdleTimeout"), "60");
    EXPECT_EQ(Stored("Allow"), "127.0.0.1, 192.168.10.0/24");
    ASSERT_TRUE(form->Remote().IsListening());
    EXPECT_EQ(form->Remote().Access().Describe(), "127.0.0.1, 192.168.10.0/24");
    EXPECT_EQ(label("LabelStatusBarRemotePort"), QStringLiteral("SCPI 127.0.0.1 port %1 (allowed: 127.0.0.1, 192.168.10.0/24)").arg(port));
    EXPECT_EQ(form->Remote().Port(), port);
    EXPECT_EQ(form->Remote().Address(), QHostAddress(QHostAddress::LocalHost));
    // The timeout is entered in seconds and kept in milliseconds: 60 s gives 60000.
    EXPECT_EQ(form->Remote().Limits().idleTimeoutMs, 60000);
    ScpiTestClient client;
    ASSERT_TRUE(client.Connect(port));
    // Only the first comma-separated field of the identity is checked.
    EXPECT_EQ(client.Query(QStringLiteral("*IDN?")).section(QLatin1Char(','), 0, 0), "Taurex");

    // The next start listens by itself; the dialog shows what is stored.
    client.socket.abort();
    dialog.reset();
    // Rebuilding the form reads syscfg.ini again, which shows the enabled server is started from
    // what was stored.
    form.reset();
    createForm();
    EXPECT_TRUE(form->Remote().IsListening());
    EXPECT_EQ(form->Remote().Port(), port);
    OpenDialog();
    EXPECT_TRUE(Field<QCheckBox>("CheckBoxRemoteEnabled")->isChecked());
    EXPECT_EQ(Field<QSpinBox>("SpinEditRemotePort")->value(), port);

    // Switched off, it stops listening.
    Field<QCheckBox>("CheckBoxRemoteEnabled")->setChecked(false);
    // Clicking OK with the box cleared stores Enabled=0 and stops the listener.
    ClickOk();
    EXPECT_EQ(Stored("Enabled"), "0");
    EXPECT_FALSE(form->Remote().IsListening());
}

TEST_F(RemoteSettingsTest, AnAddressThatIsNoneKeepsTheDialogOpenAndStoresNothing)
{
    writeIni(QStringLiteral("[SystemPara]\r\nAutoDetectLanguage=0\r\nManualLanguage=1\r\n"));
    createForm();
    struct Case {
        const char* address;
        const char* allow;
        const char* message;
    };
    // One case has an address that is a host name, the other a valid address with an allow list
    // whose second entry is a host name.
    const std::vector<Case> cases{
        {"lab-pc.example", "", "The remote address \"lab-pc.example\" is not an IP address."},
        {"0.0.0.0", "192.168.10.0/24, lab-pc", "\"lab-pc\" in the allowed clients is neither an address nor a subnet."},
    };
    for (const Case& c : cases) {
        OpenDialog();
        // Clearing the shown messages lets each case expect exactly one message box.
        shown.clear();
        Field<QCheckBox>("CheckBoxRemoteEnabled")->setChecked(true);
        Field<QLineEdit>("EditRemoteAddress")->setText(QString::fromLatin1(c.address));
        Field<QLineEdit>("EditRemoteAllow")->setText(QString::fromLatin1(c.allow));
        ClickOk();
        EXPECT_TRUE(dialog->isVisible()) << c.address;
        ASSERT_EQ(shown.size(), 1u) << c.address;
        EXPECT_EQ(shown[0].text, c.message);
        // Nothing in [Remote] was written, because no earlier OK succeeded in this test.
        EXPECT_EQ(Stored("Enabled"), "<missing>");
        EXPECT_FALSE(form->Remote().IsListening());
        dialog.reset();
    }
}

TEST_F(RemoteSettingsTest, DialogWithTheRemoteGroupInBothLanguages)
{
    // Enabled=1 with a free port lets the form start listening, so the group shows stored values
    // in a live state.
    writeIni(QStringLiteral("[SystemPara]\r\nAutoDetectLanguage=0\r\nManualLanguage=1\r\n[Remote]\r\nEnabled=1\r\nPort=%1\r\n")
                 .arg(FreePort()));
    createForm();
    // Language 1 gives English captions and 0 gives Chinese, as the expected texts show.
    for (quint8 language : {quint8(1), quint8(0)}) {
        UILanguage = language;
        OpenDialog();
        dialog->setWindowTitle(language == 0 ? QStringLiteral("系统设置") : QStringLiteral("System Config"));
        QWidget* group = dialog->findChild<QWidget*>(QStringLiteral("PanelRemoteMain"));
        ASSERT_NE(group, nullptr);
        EXPECT_TRUE(group->isVisible());
        const QString caption = Field<QCheckBox>("CheckBoxRemoteEnabled")->text();
        EXPECT_EQ(caption, language == 0 ? "远程控制（TCP 上的 SCPI）" : "Remote control (SCPI over TCP)");
        // Nothing clipped: every caption fits its control.
        for (QWidget* w : group->findChildren<QWidget*>())
            if (w->isVisible()) {
                // A widget counts as unclipped when its width reaches the smaller of its size hint
                // and minimum size hint.
                EXPECT_GE(w->width(), std::min(w->sizeHint().width(), w->minimumSizeHint().width())) << w->objectName().toStdString();
            }
        SaveShot(*dialog, language == 0 ? QStringLiteral("settings_remote_zh.png") : QStringLiteral("settings_remote_en.png"));
        dialog.reset();
    }
}

TEST_F(RemoteSettingsTest, RemoteIndicatorsInBothLanguages)
{
    // The simulated load is started before the form so the link can come up.
    startLoad(QStringLiteral("OperationMode=2\r\n"));
    createForm();
    form->show();
    ASSERT_TRUE(waitForLink());
    // Port 0 lets the system choose, and the actual port is read back through Remote().Port().
    ASSERT_TRUE(form->StartRemoteServerAt(QStringLiteral("127.0.0.1"), 0));
    ScpiTestClient client;
    ASSERT_TRUE(client.Connect(form->Remote().Port()));
    // Setting a current and switching the input on makes the script hold the load, which the
    // indicators then show.
    ASSERT_EQ(client.Query(QStringLiteral("CURR 1;INP ON;*OPC?")), "1");
    for (quint8 language : {quint8(0), quint8(1)}) {
        UILanguage = language;
        // ChangeLanguage is called after UILanguage is set, so the relabelling uses the new
        // language.
        form->ChangeLanguage(language);
        EXPECT_EQ(label("LabelStatusBarRemote"), language == 0 ? "远程" : "Remote");
        EXPECT_EQ(form->findChild<QPushButton*>(QStringLiteral("ButtonRemoteLocal"))->text(),
                  language == 0 ? "本地" : "Local");
        // A language switch must not give the PC-control switch its usual caption back.
        EXPECT_EQ(form->Console().View().ImageRemoteState->onLabel()->text(), language == 0 ? "远程" : "Remote");
        EXPECT_EQ(label("LabelStatusBarRemotePort"),
                  QString::fromUtf8(language == 0 ? "SCPI 127.0.0.1 端口 %1（允许：仅本机）" : "SCPI 127.0.0.1 port %1 (allowed: this machine only)")
                      .arg(form->Remote().Port()));
        SaveShot(*form, language == 0 ? QStringLiteral("main_remote_zh.png") : QStringLiteral("main_remote_en.png"));
    }
    // The operator took the load back: the status bar says so and offers to give it back.
    auto* local = form->findChild<QPushButton*>(QStringLiteral("ButtonRemoteLocal"));
    // Clicking Local gives the load to the operator, and the button then offers to allow remote
    // control again.
    QTest::mouseClick(local, Qt::LeftButton);
    for (quint8 language : {quint8(0), quint8(1)}) {
        UILanguage = language;
        form->ChangeLanguage(language);
        EXPECT_EQ(label("LabelStatusBarRemote"), language == 0 ? "本地" : "Local");
        EXPECT_EQ(local->text(), language == 0 ? "允许远程" : "Allow remote");
        SaveShot(*form, language == 0 ? QStringLiteral("main_remote_local_zh.png") : QStringLiteral("main_remote_local_en.png"));
    }
    // The socket is aborted before teardown so the server does not see a pending connection during
    // shell teardown.
    client.socket.abort();
}

} // namespace
