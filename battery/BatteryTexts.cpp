/*
 * Builds the battery window's message texts: language 0 picks the Chinese text and any other value
 * the English one, with some texts taking a cause or voltages inserted.
 */
#include "battery/BatteryTexts.h"

QString NoEndConditionText(quint8 language)
{
    return language == 0 ? QStringLiteral("至少需要选择一项终止条件！")
                         : QStringLiteral("At least choose one termination condition!");
}

QString BatteryFileErrorText(quint8 language, const QString& cause)
{
    const QString text = language == 0 ? QStringLiteral("文件错误，保存数据失败！") : QStringLiteral("File error, save failed!");
    // An empty cause returns the bare message; otherwise the cause follows on a new line, so cause
    // "disk full" gives "File error, save failed!\ndisk full".
    return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}

QString NoDischargeStepText(quint8 language)
{
    return language == 0 ? QStringLiteral("放电列表中没有电流大于 0 A 的步骤，无法开始放电！")
                         : QStringLiteral("The discharge list has no step with a current above 0 A: there is nothing to discharge with!");
}

QString AlreadyAtSafeVoltageText(quint8 language, double voltage, double safeVoltage)
{
    // Both voltages are printed with four decimals, so 3.2 shows as "3.2000".
    const QString v = QString::number(voltage, 'f', 4);
    const QString s = QString::number(safeVoltage, 'f', 4);
    return language == 0
        ? QStringLiteral("当前电压 %1 V 不高于安全电压 %2 V，放电会立即结束。请检查安全电压和接线。").arg(v, s)
        : QStringLiteral("The voltage now (%1 V) is not above the safe voltage (%2 V): the discharge would end at once. "
                         "Check the safe voltage and the connection.").arg(v, s);
}

QString RowsNotWrittenText(quint8 language, const QString& cause)
{
    // The cause is inserted as given, with no empty check, so an empty cause leaves empty
    // brackets.
    return language == 0
        ? QStringLiteral("数据无法写入数据库（%1）。放电继续进行，之后的数据仍会尝试保存；未保存的行数显示在窗口中。").arg(cause)
        : QStringLiteral("Readings could not be written to the database (%1). The discharge goes on and later readings "
                         "are still saved; the window counts the rows not written.").arg(cause);
}
