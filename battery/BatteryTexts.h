#pragma once
// Message texts of the battery window in the language given (0 Chinese, 1 English).

#include <QString>
#include <QtGlobal>

QString NoEndConditionText(quint8 language);
QString BatteryFileErrorText(quint8 language, const QString& cause);
QString NoDischargeStepText(quint8 language);
QString AlreadyAtSafeVoltageText(quint8 language, double voltage, double safeVoltage);
QString RowsNotWrittenText(quint8 language, const QString& cause);
