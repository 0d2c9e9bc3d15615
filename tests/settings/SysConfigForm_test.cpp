// The settings dialog as the operator meets it: fields filled from the settings, field
// bounds, the caption table in both languages, mode pages, the language options, the
// port list, and the keyboard and buttons that confirm or cancel.

#include "SettingsTestSupport.h"

#include "console/settings/SysConfig_Unit.h"
#include "link/LoadLink.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// The ports the fake lister returns. ttyS0 on ACPI gets no label, while the PCI and USB ports get
// their bus appended, as the item list checked further down shows.
const QList<PortBusKind> MachinePorts{{"/dev/ttyS0", "ACPI"}, {"/dev/ttyS4", "PCI"}, {"/dev/ttyUSB0", "USB"}};

class SysConfigFormTest : public SettingsTest {
protected:
    // A dialog whose port list comes from MachinePorts, with the list already filled.
    std::unique_ptr<TSysConfigForm> OpenForm(const QList<PortBusKind>& ports = MachinePorts)
    {
        // PortLister is replaced right after construction and the test then waits for
        // TimerEnumComPorts to stop, so the list is filled from these ports.
        auto form = std::make_unique<TSysConfigForm>(Host);
        form->PortLister = [ports] { return ports; };
        // Waits up to 2000 ms for the enumeration timer to stop. A timeout is reported as a
        // failure, but the form is still returned.
        EXPECT_TRUE(DelayMsUntil([&] { return !form->TimerEnumComPorts.isActive(); }, 2000));
        return form;
    }
    template <typename T>
    static T* Control(QWidget& form, const char* name)
    {
        // Controls are looked up by object name, and a missing name is reported as a failure.
        T* control = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Clicks on the indicator: the radio's clickable area ends with its caption.
    static void ClickRadio(QRadioButton* radio)
    {
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    }
    static QString Text(QWidget& form, const char* name)
    {
        // A label is tried first, then any button. QAbstractButton covers push, radio and tool
        // buttons alike.
        if (auto* label = form.findChild<QLabel*>(QString::fromLatin1(name)))
            return label->text();
        if (auto* button = form.findChild<QAbstractButton*>(QString::fromLatin1(name)))
            return button->text();
        ADD_FAILURE() << "no caption control " << name;
        return {};
    }
};

TEST_F(SysConfigFormTest, FieldsShowTheStoredSettings)
{
    SystemPara.CommPort = QStringLiteral("/dev/ttyS4 (PCI)");
    SystemPara.CommBaud = 57600;
    SystemPara.CommParity = 1;
    SystemPara.LoadAddress = 12;
    SystemPara.AutoDetectLanguage = 0;
    SystemPara.ManualLanguage = 1;
    SystemPara.CurveTrackRate = 0.25;
    SystemPara.CurveLineWidth = 4;
    SystemPara.CC.DirectKey = 0.0125;   // shown as it will be stored: 0.012
    SystemPara.CR.PageUpDown = 2.5;
    SystemPara.CW.MAX = 140;
    // The form is opened after the settings are set, because it fills its fields from SystemPara.
    auto form = OpenForm();

    // The stored text equals an item of the filled list, so it keeps its label.
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBoxCommPort")->currentText(), "/dev/ttyS4 (PCI)");
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBoxCommBaud")->currentText(), "57600");
    // Parity index 1 is shown as "Odd".
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBoxCommParity")->currentText(), "Odd");
    EXPECT_EQ(Control<QSpinBox>(*form, "SpinEditLoadAddress")->value(), 12);
    EXPECT_FALSE(Control<QRadioButton>(*form, "RadioLanguageOptionSet1")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(*form, "RadioLanguageOptionSet2")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(*form, "RadioLanguageOptionEnglish")->isChecked());
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCurveTrackRate")->value(), 0.25);
    EXPECT_EQ(Control<QSpinBox>(*form, "SpinEditCurveLineWidth")->value(), 4);
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCC_DirectKey")->value(), 0.012);
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCR_PageUpDown")->value(), 2.5);
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCW_MAX")->value(), 140);
    // CV_MAX is not set above, so the field shows the 120 of the fresh shared state.
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCV_MAX")->value(), 120);

    // The fields themselves give back exactly the stored settings.
    ASSERT_TRUE(ApplySysConfig(form->FieldValues(), Host));
    EXPECT_EQ(SystemPara.CommPort, "/dev/ttyS4 (PCI)");
    EXPECT_EQ(SystemPara.CommBaud, 57600);
    EXPECT_EQ(SystemPara.CommParity, 1);
    EXPECT_EQ(SystemPara.ManualLanguage, 1);
    EXPECT_DOUBLE_EQ(SystemPara.CC.DirectKey, 0.012);
    // Only a step changed (0.0125 is stored as 0.012), and steps never mark the limits.
    EXPECT_FALSE(WriteLimitsOnConnect);
}

TEST_F(SysConfigFormTest, ParityOutOfRangeShowsNone)
{
    SystemPara.CommParity = 5;
    auto form = OpenForm();
    // An index outside the box's items falls back to the first item.
    EXPECT_EQ(Control<QComboBox>(*form, "ComboBoxCommParity")->currentIndex(), 0);
}

TEST_F(SysConfigFormTest, LimitFieldsAreBoundedByTheKnownRatings)
{
    SystemPara.RatedVoltage = 150;
    SystemPara.RatedCurrent = 20;   // below the stored 30: the field holds the rating
    SystemPara.RatedPower = 200;
    auto form = OpenForm();

    // A known rating becomes the maximum of the matching limit field.
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCV_MAX")->maximum(), 150);
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCC_MAX")->maximum(), 20);
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCC_MAX")->value(), 20);
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCW_MAX")->maximum(), 200);
    // The resistance limit has no rating, so its field keeps OpenLimitBound.
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCR_MAX")->maximum(), OpenLimitBound);
    // Step fields are capped at 10 whatever the ratings are.
    for (const char* step : {"iAnalogCV_DirectKey", "iAnalogCC_PageUpDown", "iAnalogCW_MouseScroll"})
        EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, step)->maximum(), 10) << step;
    // With all three ratings known, the notice stays hidden on every mode page.
    for (int page = 0; page < 4; ++page) {
        form->SetModePageControlShow(page);
        EXPECT_FALSE(Control<QLabel>(*form, "LabelLimitNotice")->isVisibleTo(form.get())) << page;
    }
}

TEST_F(SysConfigFormTest, LimitsCanBeSetBeforeTheModelIsKnown)
{
    // Ratings are 0 until a model has answered; the limits stay editable, with a notice.
    SystemPara.CW.MAX = 150000;   // a stored limit above the open bound is not cut
    auto form = OpenForm();
    auto* voltageLimit = Control<QDoubleSpinBox>(*form, "iAnalogCV_MAX");
    EXPECT_DOUBLE_EQ(voltageLimit->maximum(), OpenLimitBound);
    EXPECT_DOUBLE_EQ(voltageLimit->value(), 120);
    EXPECT_DOUBLE_EQ(Control<QDoubleSpinBox>(*form, "iAnalogCW_MAX")->value(), 150000);
    // While the rating is unknown the voltage limit field carries a tooltip.
    EXPECT_FALSE(voltageLimit->toolTip().isEmpty());
    EXPECT_TRUE(Control<QLabel>(*form, "LabelLimitNotice")->isVisibleTo(form.get()));
    form->SetModePageControlShow(2);   // the resistance limit never has a rating
    EXPECT_FALSE(Control<QLabel>(*form, "LabelLimitNotice")->isVisibleTo(form.get()));

    // Only one field is edited, so the round trip must keep the power limit of 150000.
    voltageLimit->setValue(80);
    ASSERT_TRUE(ApplySysConfig(form->FieldValues(), Host));
    EXPECT_DOUBLE_EQ(SystemPara.CV.MAX, 80);
    EXPECT_DOUBLE_EQ(SystemPara.CW.MAX, 150000);
}

// The caption table: every switched control in both languages.
TEST_F(SysConfigFormTest, CaptionTableInBothLanguages)
{
    struct Row {
        const char* Control;
        const char* Chinese;
        const char* English;
    };
    const Row rows[] = {
        {"LabelVoltage1", "方向键", "Key-Arrow"},       {"LabelCurrent1", "方向键", "Key-Arrow"},
        {"LabelResistance1", "方向键", "Key-Arrow"},    {"LabelPower1", "方向键", "Key-Arrow"},
        {"LabelVoltage2", "翻页键", "Key-Page"},        {"LabelCurrent2", "翻页键", "Key-Page"},
        {"LabelResistance2", "翻页键", "Key-Page"},     {"LabelPower2", "翻页键", "Key-Page"},
        {"LabelVoltage3", "鼠标滚动", "Mouse-Wheel"},   {"LabelCurrent3", "鼠标滚动", "Mouse-Wheel"},
        {"LabelResistance3", "鼠标滚动", "Mouse-Wheel"}, {"LabelPower3", "鼠标滚动", "Mouse-Wheel"},
        {"LabelVoltage4", "最大电压", "Max Voltage"},   {"LabelCurrent4", "最大电流", "Max Current"},
        {"LabelResistance4", "最大电阻", "Max Res."},   {"LabelPower4", "最大功率", "Max Power"},
        {"LabelComm", "通信端口", "Comm Set"},          {"LabelComm1", "地址", "Address"},
        {"LabelComm2", "波特率", "BaudRate"},           {"LabelComm3", "端口", "CommPort"},
        {"LabelComm4", "校验位", "Parity"},             {"LabelLanguage", "语言设置", "Language"},
        {"RadioLanguageOptionSet1", "自动设置", "Auto Detect"},
        {"RadioLanguageOptionSet2", "手动设置", "Manual  Set"},
        {"RadioLanguageOptionChinese", "中文", "Chinese"},
        {"RadioLanguageOptionEnglish", "英文", "English"},
        {"LabelCurve", "曲线", "Curve"},                {"LabelCurve1", "跟踪速度", "TrackRate"},
        {"LabelCurve2", "曲线宽度", "LineWidth"},       {"ButtonOk", "确定", "OK"},
        {"ButtonCancel", "取消", "Cancel"},
    };
    auto form = OpenForm();
    // English, then Chinese, then English again, so switching back is checked and not just the
    // first captions.
    for (quint8 language : {quint8(1), quint8(0), quint8(1)}) {
        form->ChangeLanguage(language);
        for (const Row& row : rows)
            EXPECT_EQ(Text(*form, row.Control), QString::fromUtf8(language == 0 ? row.Chinese : row.English))
                << row.Control << " in language " << int(language);
    }
}

TEST_F(SysConfigFormTest, UnitsFollowTheResistanceUnitAndStayFixedOtherwise)
{
    auto form = OpenForm();
    // The resistance unit label follows the shared ResistanceUnit, while the other units stay
    // fixed. ChangeLanguage is what refreshes the labels, so it is called after the unit is set,
    // paired with the matching language.
    for (const char* unit : {"Oh", "Ω"}) {
        ResistanceUnit = QString::fromUtf8(unit);
        form->ChangeLanguage(ResistanceUnit == "Oh" ? 1 : 0);
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(Text(*form, QStringLiteral("LabelResUnit%1").arg(i).toLatin1().constData()), QString::fromUtf8(unit));
            EXPECT_EQ(Text(*form, QStringLiteral("LabelVoltUnit%1").arg(i).toLatin1().constData()), "V");
            EXPECT_EQ(Text(*form, QStringLiteral("LabelCurrUnit%1").arg(i).toLatin1().constData()), "A");
            EXPECT_EQ(Text(*form, QStringLiteral("LabelPowerUnit%1").arg(i).toLatin1().constData()), "W");
        }
        EXPECT_EQ(Text(*form, "LabelCurveUnit"), "S");
    }
}

TEST_F(SysConfigFormTest, TabsShowOneModePanelAtATime)
{
    auto form = OpenForm();
    form->show();
    const char* panels[] = {"PanelCVMain", "PanelCCMain", "PanelCRMain", "PanelCWMain"};
    EXPECT_EQ(form->SettingsPage, 0);
    // The order jumps around the tabs and ends by clicking the tab already selected, which must
    // leave it selected.
    for (int page : {2, 3, 1, 0, 0}) {
        QTest::mouseClick(Control<QToolButton>(*form, QStringLiteral("LabelSelectModePage%1").arg(page + 1).toLatin1().constData()),
                          Qt::LeftButton);
        EXPECT_EQ(form->SettingsPage, page);
        for (int i = 0; i < 4; ++i) {
            const bool selected = i == page;
            EXPECT_EQ(Control<QWidget>(*form, panels[i])->isVisible(), selected) << panels[i];
            // Only the selected page's marker frame is visible.
            EXPECT_EQ(Control<QFrame>(*form, QStringLiteral("ImageSelectPage%1").arg(i + 1).toLatin1().constData())->isVisible(), selected);
            auto* tab = Control<QToolButton>(*form, QStringLiteral("LabelSelectModePage%1").arg(i + 1).toLatin1().constData());
            EXPECT_EQ(tab->isChecked(), selected);
            // The selected tab shows an arrow cursor and the other tabs show a pointing hand.
            EXPECT_EQ(tab->cursor().shape(), selected ? Qt::ArrowCursor : Qt::PointingHandCursor);
        }
    }
}

TEST_F(SysConfigFormTest, LanguageChoiceIsEnabledOnlyForManualSetting)
{
    auto form = OpenForm();   // automatic detection is stored
    form->show();
    auto* chinese = Control<QRadioButton>(*form, "RadioLanguageOptionChinese");
    auto* english = Control<QRadioButton>(*form, "RadioLanguageOptionEnglish");
    EXPECT_FALSE(chinese->isEnabled());
    EXPECT_FALSE(english->isEnabled());
    // Choosing manual setting enables both language choices, and going back to automatic disables
    // them again.
    ClickRadio(Control<QRadioButton>(*form, "RadioLanguageOptionSet2"));
    EXPECT_TRUE(chinese->isEnabled());
    EXPECT_TRUE(english->isEnabled());
    ClickRadio(Control<QRadioButton>(*form, "RadioLanguageOptionSet1"));
    EXPECT_FALSE(chinese->isEnabled());
    EXPECT_FALSE(english->isEnabled());
}

// The port box lists the machine's ports by bus; a stored port that is not present is
// shown by its bare name, a present one keeps its label, a typed path stays as typed.
TEST_F(SysConfigFormTest, PortBoxAfterTheListIsFilled)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/dev/ttyUSB0 (USB)", "/dev/ttyUSB0 (USB)"},
        {"/dev/ttyUSB1 (USB)", "/dev/ttyUSB1"},
        {"/dev/ttyS0", "/dev/ttyS0"},
        {"/dev/pts/5", "/dev/pts/5"},
    };
    for (const auto& [stored, shown] : cases) {
        SystemPara.CommPort = QString::fromLatin1(stored);
        // A new form for each case, because the port text is settled once, when the list is
        // filled.
        auto form = OpenForm();
        auto* box = Control<QComboBox>(*form, "ComboBoxCommPort");
        EXPECT_EQ(box->currentText(), QString::fromLatin1(shown)) << stored;
        QStringList items;
        for (int i = 0; i < box->count(); ++i)
            items << box->itemText(i);
        // The stored text is never added as an item; the list is always the machine's three ports.
        EXPECT_EQ(items, (QStringList{"/dev/ttyS0", "/dev/ttyS4 (PCI)", "/dev/ttyUSB0 (USB)"}));
    }
}

TEST_F(SysConfigFormTest, PortListFailureLeavesTheTypedPort)
{
    SystemPara.CommPort = QStringLiteral("/dev/ttyUSB2 (USB)");
    auto form = std::make_unique<TSysConfigForm>(Host);
    // The lister throws instead of returning ports.
    form->PortLister = []() -> QList<PortBusKind> { throw std::runtime_error("no port list"); };
    EXPECT_TRUE(DelayMsUntil([&] { return !form->TimerEnumComPorts.isActive(); }, 2000));
    auto* box = Control<QComboBox>(*form, "ComboBoxCommPort");
    EXPECT_EQ(box->count(), 0);
    // The enumeration still ends, the box stays empty and the stored text shows its bare name, as
    // PortTextAfterEnum does against an empty item list.
    EXPECT_EQ(box->currentText(), "/dev/ttyUSB2");
}

TEST_F(SysConfigFormTest, CancelTouchesNeitherMemoryFileNorLink)
{
    LoadLink link;
    Host.Link = &link;
    SystemPara.RatedCurrent = 30;
    // One snapshot is taken before all three rounds, so each way of cancelling is compared with
    // the untouched settings.
    const QStringList before = SettingsSnapshot(SystemPara);

    for (const char* way : {"button", "escape", "close"}) {
        auto form = OpenForm();
        form->show();
        Control<QComboBox>(*form, "ComboBoxCommPort")->setEditText(QStringLiteral("/dev/ttyS4 (PCI)"));
        Control<QComboBox>(*form, "ComboBoxCommBaud")->setEditText(QStringLiteral("115200"));
        Control<QDoubleSpinBox>(*form, "iAnalogCC_MAX")->setValue(12.5);
        Control<QDoubleSpinBox>(*form, "iAnalogCV_DirectKey")->setValue(0.5);
        ClickRadio(Control<QRadioButton>(*form, "RadioLanguageOptionSet2"));
        ClickRadio(Control<QRadioButton>(*form, "RadioLanguageOptionEnglish"));

        // Wrapping the text in QByteArray makes == compare the characters rather than the
        // pointers.
        if (QByteArray(way) == "button")
            QTest::mouseClick(Control<QPushButton>(*form, "ButtonCancel"), Qt::LeftButton);
        else if (QByteArray(way) == "escape")
            QTest::keyClick(Control<QDoubleSpinBox>(*form, "iAnalogCV_DirectKey"), Qt::Key_Escape);
        else
            form->close();

        EXPECT_EQ(form->result(), QDialog::Rejected) << way;
        EXPECT_FALSE(form->isVisible()) << way;
        EXPECT_EQ(SettingsSnapshot(SystemPara), before) << way;
        EXPECT_FALSE(WriteLimitsOnConnect) << way;
        EXPECT_TRUE(Host.Calls.isEmpty()) << way;
        EXPECT_FALSE(FileExists()) << way;
        EXPECT_FALSE(link.TimerSetCommPara.isActive()) << way;
    }
}

TEST_F(SysConfigFormTest, NonNumericBaudKeepsTheDialogOpenAndStoresNothing)
{
    LoadLink link;
    Host.Link = &link;
    // Interface language 1 makes the error message English, which the expected text below assumes.
    UILanguage = 1;
    const QStringList before = SettingsSnapshot(SystemPara);
    auto form = OpenForm();
    form->show();
    Control<QComboBox>(*form, "ComboBoxCommPort")->setEditText(QStringLiteral("/dev/ttyUSB0 (USB)"));
    Control<QComboBox>(*form, "ComboBoxCommBaud")->setEditText(QStringLiteral("9600 baud"));
    Control<QDoubleSpinBox>(*form, "iAnalogCC_MAX")->setValue(12.5);

    QTest::mouseClick(Control<QPushButton>(*form, "ButtonOk"), Qt::LeftButton);

    // A refused baud leaves the dialog open and not accepted.
    EXPECT_TRUE(form->isVisible());
    EXPECT_NE(form->result(), QDialog::Accepted);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].Text, "The baud rate \"9600 baud\" is not a whole number.");
    EXPECT_EQ(SettingsSnapshot(SystemPara), before);
    EXPECT_FALSE(WriteLimitsOnConnect);
    EXPECT_TRUE(Host.Calls.isEmpty());
    EXPECT_FALSE(FileExists());
    EXPECT_FALSE(link.TimerSetCommPara.isActive());

    // Corrected, the same dialog confirms.
    Control<QComboBox>(*form, "ComboBoxCommBaud")->setEditText(QStringLiteral("9600"));
    QTest::mouseClick(Control<QPushButton>(*form, "ButtonOk"), Qt::LeftButton);
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(SystemPara.CommPort, "/dev/ttyUSB0 (USB)");
    EXPECT_DOUBLE_EQ(SystemPara.CC.MAX, 12.5);
    // The reconnection starts only after a successful confirmation.
    EXPECT_TRUE(link.TimerSetCommPara.isActive());
}

// Enter confirms from any field, as the OK button is the default one.
TEST_F(SysConfigFormTest, EnterConfirmsWhatWasTyped)
{
    // Plain and editable combo boxes and spin boxes alike must pass Enter on to the default OK
    // button.
    for (const char* field : {"iAnalogCurveTrackRate", "ComboBoxCommBaud", "ComboBoxCommPort", "SpinEditLoadAddress"}) {
        // Each round confirms and stores, so shared state is reset and IniPath set again, in the
        // same order as SetUp.
        ResetSharedState();
        IniPath = Folder.filePath(QStringLiteral("syscfg.ini"));
        auto form = OpenForm();
        form->show();
        QApplication::setActiveWindow(form.get());
        auto* rate = Control<QDoubleSpinBox>(*form, "iAnalogCurveTrackRate");
        rate->setFocus();
        rate->selectAll();
        // The decimal point is taken from the system locale, so the keys give 1.25 in any locale.
        QTest::keyClicks(rate, QStringLiteral("1") + QLocale::system().decimalPoint() + QStringLiteral("25"));
        QWidget* target = Control<QWidget>(*form, field);
        target->setFocus();
        // An editable combo box hands its keys to its focus proxy, so Return goes there.
        QTest::keyClick(target->focusProxy() ? target->focusProxy() : target, Qt::Key_Return);

        EXPECT_EQ(form->result(), QDialog::Accepted) << field;
        EXPECT_DOUBLE_EQ(SystemPara.CurveTrackRate, 1.25) << field;
    }
}

// Tab walks the dialog top to bottom. A radio group and the row of mode tabs each take
// one Tab stop; inside them the arrow keys choose (next test). Only the fields of the
// shown mode page are visited.
TEST_F(SysConfigFormTest, TabWalksTheControlsInReadingOrder)
{
    auto form = OpenForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Page 1 is the current page, so the walk visits only the current fields and skips the other
    // modes' fields.
    form->SetModePageControlShow(1);
    Control<QWidget>(*form, "ComboBoxCommPort")->setFocus();

    const QStringList expected{"ComboBoxCommPort", "ComboBoxCommBaud", "ComboBoxCommParity", "SpinEditLoadAddress",
                               "RadioLanguageOptionSet1", "iAnalogCurveTrackRate", "SpinEditCurveLineWidth",
                               "LabelSelectModePage1", "iAnalogCC_DirectKey", "iAnalogCC_PageUpDown",
                               "iAnalogCC_MouseScroll", "iAnalogCC_MAX", "ButtonOk", "ButtonCancel", "ComboBoxCommPort"};
    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        while (focus && focus->objectName().isEmpty())   // the editable box's line edit
            focus = focus->parentWidget();
        visited << focus->objectName();
        // Tab is sent to the widget that really has focus, which can be a combo box's inner line
        // edit.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Joined texts make a failure print both orders readably.
    EXPECT_EQ(visited.join(QStringLiteral(", ")).toStdString(), expected.join(QStringLiteral(", ")).toStdString());
}

TEST_F(SysConfigFormTest, ArrowKeysChooseTheLanguageOptionAndTheModePage)
{
    auto form = OpenForm();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    auto* automatic = Control<QRadioButton>(*form, "RadioLanguageOptionSet1");
    automatic->setFocus();
    // Down inside the language group selects manual setting, which enables the language choices.
    QTest::keyClick(automatic, Qt::Key_Down);
    EXPECT_TRUE(Control<QRadioButton>(*form, "RadioLanguageOptionSet2")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>(*form, "RadioLanguageOptionEnglish")->isEnabled());

    auto* firstTab = Control<QToolButton>(*form, "LabelSelectModePage1");
    firstTab->setFocus();
    // Right moves both the page and the focus. The second press therefore goes to the new focus
    // widget and lands on page index 2.
    QTest::keyClick(firstTab, Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(form->SettingsPage, 2);
    EXPECT_TRUE(Control<QWidget>(*form, "PanelCRMain")->isVisible());
}

TEST_F(SysConfigFormTest, ExecuteCaptionsTheDialogInTheInterfaceLanguage)
{
    for (const auto& [language, caption] : {std::pair<quint8, QString>{0, QStringLiteral("系统配置")},
                                            std::pair<quint8, QString>{1, QStringLiteral("System Config")}}) {
        UILanguage = language;
        // The resistance unit is paired with the language, as the main window would set it.
        ResistanceUnit = language == 0 ? QStringLiteral("Ω") : QStringLiteral("Oh");
        QString shownCaption;
        QString shownOk;
        // Execute runs modally, so a zero-delay timer fires inside its event loop. It reads the
        // caption and the OK text, then closes the dialog with Escape.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            shownCaption = dialog->windowTitle();
            shownOk = dialog->findChild<QPushButton*>(QStringLiteral("ButtonOk"))->text();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        TSysConfigForm::Execute(nullptr, Host);
        EXPECT_EQ(shownCaption, caption);
        EXPECT_EQ(shownOk, language == 0 ? QStringLiteral("确定") : QStringLiteral("OK"));
    }
    // Every dialog was cancelled, so the host was never asked to do anything.
    EXPECT_TRUE(Host.Calls.isEmpty());
}

} // namespace
