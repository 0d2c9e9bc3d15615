#include "quick/QuickControls.h"

#include "ui/NumberField.h"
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
