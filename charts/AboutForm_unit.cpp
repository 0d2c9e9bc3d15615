/*
 * Builds the About dialog, a fixed-size modal box filled by a ScrollingTextView whose lines come
 * from a two-column table with one column per interface language. The constructor registers text
 * styles under the names the table's lines carry in angle brackets, plus a "Version" label, and
 * then ChangeLanguage picks the column and hands its lines to the view. ChangeLanguage runs again
 * on every LanguageChange event. The version label is the build's version string cut down to
 * major.minor.
 */
#include "charts/AboutForm_unit.h"

#include "app/DataStru.h"
#include "charts/ScrollingTextView.h"

#include <QEvent>
#include <QKeyEvent>
#include <QRegularExpression>

namespace {

// The text of the box, line by line, in Chinese and in English.
const char* const AboutLines[][2] = {
    {"<Title1>Taurex V<Version>", "<Title1>Taurex V<Version>"},
    {"", ""},
    {"<Title2>使用声明", "<Title2>Notice"},
    {"<Text1>本软件随Taurex电子负载提供", "<Text1>This program comes with"},
    {"用于在电脑上控制该系列负载", "the Taurex electronic loads"},
    {"可自由复制和使用", "and controls them from a PC."},
    {"但不得用于其他产品", "It may be copied freely."},
    {"", ""},
    {"<Title2>主要功能模块", "<Title2>Main Function Module"},
    {"<Text1>系统参数设置", "<Text1>System Configuration"},
    {"电池测试功能", "Battery Test"},
    {"热键快速设置", "Hotkeys Setting"},
    {"电流动态测试", "Current Transition Test"},
    {"快速扫描功能", "Quick Scan Function"},
    {"LIST编程功能", "LIST Programming Function"},
    {"自动测试功能", "AutoTest Function"},
    {"图表管理功能", "Graph Management Function"},
    {"查询打印功能", "Query And Print Function"},
    {"", ""},
    {"<Title2>使用说明", "<Title2>User's Guide"},
    {"<Text1>请参阅软件相关操作手册", "<Text1>Please refer to the software manual."},
    {"", ""},
    {"", ""},
    {"<Title2>", "<Title2>"},
    {"感谢您选用本系列产品！", "Thanks for buying products!"},
};

QFont ArialPixels(int pixels, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

} // namespace

QString ProgramFileVersion()
{
#ifdef TAUREX_VERSION
    return QStringLiteral(TAUREX_VERSION);
#else
    return QString();
#endif
}

QString AboutVersionText(const QString& fileVersion)
{
    // Skips leading whitespace and captures the first two digit groups; toInt drops leading zeros,
    // so "2.05.1" gives "2.5". A string that does not start with two dotted numbers, such as
    // "v2.5" or an empty one, gives an empty label.
    static const QRegularExpression majorMinor(QStringLiteral("^\\s*(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = majorMinor.match(fileVersion);
    if (!match.hasMatch())
        return {};
    return QStringLiteral("%1.%2").arg(match.captured(1).toInt()).arg(match.captured(2).toInt());
}

TAboutForm::TAboutForm(QWidget* owner, const QString& fileVersion)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("TAboutForm"));
    // The size never changes after this, so resizeEvent places the view once, against these
    // dimensions.
    setFixedSize(ClientWidth, ClientHeight);
    view_ = new ScrollingTextView(this);
    view_->setObjectName(QStringLiteral("AboutText"));
    QPalette palette = view_->palette();
    palette.setColor(QPalette::Window, QColor(244, 244, 244));
    view_->setPalette(palette);
    view_->setStyle(QStringLiteral("Title1"), {ArialPixels(24, true), Qt::black, QPoint(2, 2)});
    view_->setStyle(QStringLiteral("Title2"), {ArialPixels(16, true), Qt::blue, QPoint(1, 1)});
    view_->setStyle(QStringLiteral("Text1"), {ArialPixels(14, true), Qt::black, QPoint()});
    view_->setStyle(QString(), {ArialPixels(24, false), Qt::black, QPoint()});
    view_->setLabel(QStringLiteral("Version"), AboutVersionText(fileVersion));
    ChangeLanguage(UILanguage);
}

void TAboutForm::Execute(QWidget* owner)
{
    // The box lives on the stack and is destroyed when exec returns. Its fileVersion comes from
    // the default argument, ProgramFileVersion().
    TAboutForm form(owner);
    form.exec();
}

void TAboutForm::ChangeLanguage(quint8 language)
{
    // Updates stay off while the title and all lines are replaced, so the box repaints once
    // instead of after each change.
    setUpdatesEnabled(false);
    // A language of 0 selects the Chinese column; any other value selects English.
    const int column = language == 0 ? 0 : 1;
    setWindowTitle(language == 0 ? QStringLiteral("关于Taurex") : QStringLiteral("About Taurex"));
    setAccessibleName(windowTitle());
    view_->setAccessibleName(windowTitle());
    QStringList lines;
    for (const auto& line : AboutLines)
        lines << QString::fromUtf8(line[column]);
    view_->setLines(lines);
    setUpdatesEnabled(true);
}

void TAboutForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The view covers the client area with one pixel to spare on every side.
    view_->setGeometry(-1, -1, width() + 2, height() + 2);
}

void TAboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centres the box on the owner's whole top-level frame, not on the owner widget itself.
    // Without a parent, the window manager places the box.
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->window()->frameGeometry();
        move(area.center() - rect().center());
    }
}

void TAboutForm::keyPressEvent(QKeyEvent* event)
{
    // Enter closes the box like Escape; it has no buttons.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutForm::changeEvent(QEvent* event)
{
    // Reads the global UILanguage again, so the box follows the language the program has switched
    // to.
    if (event->type() == QEvent::LanguageChange)
        ChangeLanguage(UILanguage);
    QDialog::changeEvent(event);
}
