#include "quick/QuickControls.h"

#include "ui/NumberField.h"
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <algorithm>

SettingButton::SettingButton(QWidget* parent)
    : QPushButton(parent)
{
    retranslate();
}

void SettingButton::retranslate()
{
    // Nothing else on the button tells that a right click edits its setting.
    setToolTip(tr("Right-click to edit"));
}

void SettingButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QPushButton::changeEvent(event);
}

void SettingButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        event->accept();
        emit editRequested();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void SettingButton::contextMenuEvent(QContextMenuEvent* event)
{
    // A right press was handled on its own; only the keyboard's menu key is left here.
    event->accept();
    if (event->reason() == QContextMenuEvent::Keyboard)
        emit editRequested();
}

QDoubleSpinBox* MakeQuickNumberField(const QString& name, int decimals, double minimum, double maximum, QWidget* parent)
{
    QDoubleSpinBox* field = MakeNumberField(name, decimals, minimum, maximum, parent);
    field->setKeyboardTracking(false);
    return field;
}

QLabel* MakeNamedLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

void KeepWindowTitleWhole(QWidget& dialog)
{
    // Room for the title in a bold title-bar font, the window icon and three buttons.
    QFont titleFont = dialog.font();
    titleFont.setBold(true);
    constexpr int DecorationWidth = 160;
    const int needed = QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + DecorationWidth;
    dialog.setMinimumWidth(std::max(dialog.minimumWidth(), needed));
}
