#pragma once
// A number field as every window of the program uses it: the operator's own decimal
// separator without digit grouping, right-aligned, within a range at given decimals.

#include <QString>

class QDoubleSpinBox;
class QWidget;

QDoubleSpinBox* MakeNumberField(const QString& name, int decimals, double minimum, double maximum,
                                QWidget* parent);
