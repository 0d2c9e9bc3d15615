/*
 * Builds the quick functions' display strings from stored numbers. It picks each message text by
 * the global UILanguage as it stands when the function is called.
 */
#include "quick/QuickTexts.h"

#include "app/DataStru.h"
#include "app/NumberText.h"
#include "control/ConsoleModes.h"

QString HotKeyCaption(double value, int mode)
{
    return FloatToSysText(value) + QLatin1Char(' ') + ModeUnit(mode);
}

QString DynamicSettingText(const DynamicParaStru& para, int set)
{
    // Reads column set of each parameter row. Example: levels 1 and 2, widths 10 and edges 0.5
    // give "1A 10ms 0.5ms 2A 10ms 0.5ms" with a point separator.
    const auto value = [&](DynamicParaIndex index) { return FloatToSysText(para.Value[index][set]); };
    return value(DynamicLevelA) + QStringLiteral("A ") + value(DynamicWidthA) + QStringLiteral("ms ")
        + value(DynamicRising) + QStringLiteral("ms ") + value(DynamicLevelB) + QStringLiteral("A ")
        + value(DynamicWidthB) + QStringLiteral("ms ") + value(DynamicFalling) + QStringLiteral("ms");
}

QString InLanguage(const char* chinese, const char* english)
{
    // Any UILanguage value other than 0 gives the English text.
    return UILanguage == 0 ? QString::fromUtf8(chinese) : QString::fromUtf8(english);
}

QString InputOffConfirmText()
{
    return InLanguage("当前是输入关闭状态！\r\n是否输入打开？",
                      "The input state is OFF presently.\r\nDo you want to turn ON and continue?");
}

QString ScanStartEqualsStopText()
{
    return InLanguage("停止值不能等于开始值，请重新设置！",
                      "Ending value cannot equal to beginning value, please reset it.");
}

QString ScanStepTooSmallText()
{
    return InLanguage("步进要大于0，请重新设置！", "The step value should be bigger than 0, please reset it.");
}
