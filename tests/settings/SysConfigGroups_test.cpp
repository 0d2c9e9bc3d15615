// Feature groups in the settings dialog: a group the host adds is laid out in the
// dialog, shows its stored section, follows the language, refuses bad values on OK with
// the dialog kept open and nothing stored, and stores its section together with the
// dialog's own settings, never on Cancel or a refused baud rate.

#include "SettingsTestSupport.h"

#include "console/settings/SysConfigGroup.h"
#include "console/settings/SysConfig_Unit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A group with one text and one number; an empty text is refused.
class NoteGroup : public SysConfigGroup {
public:
    // The constructor stacks the caption, the text field and the count spinner in one column. The
    // caption stays empty until ChangeLanguage sets it. The count accepts only 0 to 99.
    explicit NoteGroup(QWidget* parent) : SysConfigGroup(parent)
    {
        setObjectName(QStringLiteral("PanelNoteMain"));
        Caption = new QLabel(this);
        Text = new QLineEdit(this);
        Text->setObjectName(QStringLiteral("EditNoteText"));
        Count = new QSpinBox(this);
        Count->setObjectName(QStringLiteral("SpinEditNoteCount"));
        Count->setRange(0, 99);
        auto* column = new QVBoxLayout(this);
        column->addWidget(Caption);
        column->addWidget(Text);
        column->addWidget(Count);
    }
    // Reads both values from the Note section. If a key is absent, the text defaults to "first"
    // and the count defaults to 1.
    void Load(const IniFile& file) override
    {
        Text->setText(file.ReadWholeString(QStringLiteral("Note"), QStringLiteral("Text"), QStringLiteral("first")));
        Count->setValue(file.ReadInteger(QStringLiteral("Note"), QStringLiteral("Count"), 1));
    }
    // An empty result means the group accepts its values. Whitespace is trimmed first, so a text
    // of "  " is refused just as an empty one is.
    QString Validate() override
    {
        return Text->text().trimmed().isEmpty() ? QStringLiteral("The note is empty.") : QString();
    }
    // Stores counts every call, including failed ones, so the tests can prove the dialog never
    // reached this method. Because of the &&, the count is not written and false is returned if
    // writing the text fails.
    bool Store(IniFile& file) override
    {
        ++Stores;
        return file.WriteString(QStringLiteral("Note"), QStringLiteral("Text"), Text->text())
            && file.WriteInteger(QStringLiteral("Note"), QStringLiteral("Count"), Count->value());
    }
    // Language 0 gives the Chinese caption, and any other value gives "Note".
    void ChangeLanguage(quint8 language) override
    {
        Caption->setText(language == 0 ? QStringLiteral("备注") : QStringLiteral("Note"));
    }
    // Returns Text unconditionally, since the text is the only field Validate can refuse. The
    // refusal test expects keyboard focus to land here.
    QWidget* FirstInvalidField() override { return Text; }

    QLabel* Caption;
    QLineEdit* Text;
    QSpinBox* Count;
    // Incremented once per Store call, whatever that call returns.
    int Stores = 0;
};

// Creates the group on whatever parent the dialog passes in. Each new dialog replaces Group, so
// Group always points at the most recently opened dialog's group.
class GroupHost : public RecordingHost {
public:
    QList<SysConfigGroup*> CreateSettingsGroups(QWidget* parent) override
    {
        Group = new NoteGroup(parent);
        return {Group};
    }
    NoteGroup* Group = nullptr;
};

class SysConfigGroupsTest : public SettingsTest {
protected:
    // The port lister returns no ports, so the dialog does not depend on the serial ports of the
    // machine running the tests.
    std::unique_ptr<TSysConfigForm> OpenForm()
    {
        auto form = std::make_unique<TSysConfigForm>(Groups);
        form->PortLister = [] { return QList<PortBusKind>{}; };
        form->show();
        return form;
    }
    void ClickOk(TSysConfigForm& form)
    {
        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("ButtonOk")), Qt::LeftButton);
    }
    // Reads the file on disk each time rather than any state held in memory. It returns
    // "<missing>" when the key was never written.
    QString StoredNote(const QString& key) const
    {
        return IniFile(IniPath).ReadWholeString(QStringLiteral("Note"), key, QStringLiteral("<missing>"));
    }
    GroupHost Groups;
};

TEST_F(SysConfigGroupsTest, GroupShowsItsStoredSectionInTheDialogsLanguage)
{
    {
        // The block scope ends this file object's life before any dialog opens and reads the Note
        // section.
        IniFile file(IniPath);
        file.WriteString(QStringLiteral("Note"), QStringLiteral("Text"), QStringLiteral("bench 3"));
        file.WriteInteger(QStringLiteral("Note"), QStringLiteral("Count"), 7);
    }
    for (quint8 language : {quint8(0), quint8(1)}) {
        UILanguage = language;
        auto form = OpenForm();
        ASSERT_EQ(form->SettingsGroups().size(), 1);
        EXPECT_TRUE(Groups.Group->isVisibleTo(form.get()));
        EXPECT_EQ(Groups.Group->Text->text(), "bench 3");
        EXPECT_EQ(Groups.Group->Count->value(), 7);
        EXPECT_EQ(Groups.Group->Caption->text(), language == 0 ? "备注" : "Note");
        form->ChangeLanguage(1 - language);
        EXPECT_EQ(Groups.Group->Caption->text(), language == 0 ? "Note" : "备注");
    }
}

TEST_F(SysConfigGroupsTest, RefusedGroupKeepsTheDialogOpenAndStoresNothing)
{
    const QStringList before = SettingsSnapshot(SystemPara);
    auto form = OpenForm();
    // A valid baud rate is entered next to the refused group, to show that the dialog's own
    // settings are held back too.
    form->findChild<QComboBox*>(QStringLiteral("ComboBoxCommBaud"))->setEditText(QStringLiteral("19200"));
    Groups.Group->Text->setText(QStringLiteral("  "));
    Groups.Group->Count->setValue(5);

    ClickOk(*form);

    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "The note is empty.");
    EXPECT_EQ(form->focusWidget(), Groups.Group->Text);
    // Nothing may reach SystemPara, the host or the file while the group refuses its values.
    EXPECT_EQ(SettingsSnapshot(SystemPara), before);
    EXPECT_TRUE(Host.Calls.isEmpty());
    EXPECT_EQ(Groups.Group->Stores, 0);
    EXPECT_FALSE(FileExists());

    // Corrected, one OK stores the dialog's settings and the group's section.
    Groups.Group->Text->setText(QStringLiteral("line 2"));
    // The same dialog, still open, is confirmed again with the baud rate entered before the
    // refusal.
    ClickOk(*form);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(SystemPara.CommBaud, 19200);
    EXPECT_EQ(StoredText(QStringLiteral("CommBaud")), "19200");
    EXPECT_EQ(StoredNote(QStringLiteral("Text")), "line 2");
    EXPECT_EQ(StoredNote(QStringLiteral("Count")), "5");
    EXPECT_EQ(Groups.Group->Stores, 1);
}

// The group is stored only when the dialog's own settings are: Cancel and a refused
// baud rate leave its section unwritten.
TEST_F(SysConfigGroupsTest, GroupIsNotStoredWhenTheDialogIsNot)
{
    // Each pass opens a fresh dialog. "fast" is not a number, so the baud rate is refused on OK.
    for (const char* way : {"cancel", "bad baud"}) {
        auto form = OpenForm();
        Groups.Group->Text->setText(QStringLiteral("changed"));
        if (QByteArray(way) == "cancel") {
            QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("ButtonCancel")), Qt::LeftButton);
        } else {
            form->findChild<QComboBox*>(QStringLiteral("ComboBoxCommBaud"))->setEditText(QStringLiteral("fast"));
            ClickOk(*form);
            EXPECT_TRUE(form->isVisible()) << way;
        }
        EXPECT_EQ(Groups.Group->Stores, 0) << way;
        EXPECT_FALSE(FileExists()) << way;
    }
}

} // namespace
