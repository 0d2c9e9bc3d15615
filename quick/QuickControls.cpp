#include "quick/QuickControls.h"

#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>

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

QDoubleSpinBox* MakeNumberField(const QString& name, int decimals, double minimum, double maximum, QWidget* parent)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(name);
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    field->setLocale(locale);
    field->setDecimals(decimals);
    field->setRange(minimum, maximum);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    field->setKeyboardTracking(false);
    return field;
}

QLabel* MakeNamedLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}
