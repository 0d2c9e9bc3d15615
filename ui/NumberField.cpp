/*
 * Builds a QDoubleSpinBox configured for a named numeric input, using the system locale's decimal
 * separator without grouping, given decimals and range, right-aligned.
 */
#include "ui/NumberField.h"

#include <QDoubleSpinBox>
#include <QLocale>

QDoubleSpinBox* MakeNumberField(const QString& name, int decimals, double minimum, double maximum, QWidget* parent)
{
    auto* field = new QDoubleSpinBox(parent);
    field->setObjectName(name);
    // The system locale supplies the decimal separator; omitting the group separator lets e.g.
    // 1234.5 show without a thousands mark.
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    field->setLocale(locale);
    field->setDecimals(decimals);
    field->setRange(minimum, maximum);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}
