// The settings dialog's look in both languages: every caption fits its control, every
// control a person can use has an accessible name, and the dialog has a fixed size.
// With TAUREX_SCREENSHOT_DIR set, the dialog is also saved there as settings_zh.png and
// settings_en.png for a person to look at.

#include "SettingsTestSupport.h"

#include "console/settings/SysConfig_Unit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>

namespace {

class SysConfigLayoutTest : public SettingsTest, public ::testing::WithParamInterface<quint8> {};

TEST_P(SysConfigLayoutTest, CaptionsFitAndControlsAreNamed)
{
    const quint8 language = GetParam();
    UILanguage = language;
    ResistanceUnit = language == 0 ? QStringLiteral("Ω") : QStringLiteral("Oh");
    SystemPara.CommPort = QStringLiteral("/dev/ttyUSB0 (USB)");
    SystemPara.RatedVoltage = 0;   // no model yet: the limit notice is shown

    TSysConfigForm form(Host);
    form.PortLister = [] { return QList<PortBusKind>{{"/dev/ttyS0", "ACPI"}, {"/dev/ttyUSB0", "USB"}}; };
    form.setWindowTitle(language == 0 ? QStringLiteral("系统配置") : QStringLiteral("System Config"));
    form.show();
    ASSERT_TRUE(DelayMsUntil([&] { return !form.TimerEnumComPorts.isActive(); }, 2000));
    QApplication::processEvents();

    EXPECT_EQ(form.minimumSize(), form.maximumSize()) << "the dialog has a fixed size";

    for (QLabel* label : form.findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        if (label->wordWrap())
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->objectName().toStdString();
        else
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->objectName().toStdString();
    }
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->objectName().toStdString();
        }
    }
    for (QWidget* control : form.findChildren<QWidget*>()) {
        if (control->focusPolicy() == Qt::NoFocus || control->focusProxy() || !control->isVisibleTo(&form)
            || control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        const bool named = !control->accessibleName().isEmpty()
            || (qobject_cast<QAbstractButton*>(control) && !static_cast<QAbstractButton*>(control)->text().isEmpty());
        EXPECT_TRUE(named) << control->metaObject()->className() << " " << control->objectName().toStdString();
    }

    const QByteArray folder = qgetenv("TAUREX_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        const QString file = QDir(QString::fromLocal8Bit(folder))
                                 .filePath(language == 0 ? QStringLiteral("settings_zh.png") : QStringLiteral("settings_en.png"));
        EXPECT_TRUE(form.grab().save(file)) << file.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, SysConfigLayoutTest, ::testing::Values(quint8(0), quint8(1)),
                         [](const auto& info) { return info.param == 0 ? std::string("Chinese") : std::string("English"); });

} // namespace
