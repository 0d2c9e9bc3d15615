/*
 * Chooses each status and message text by the interface language, Chinese for 0 and English for
 * any other value, and builds the model line from a fixed lead, the model's name and a description
 * of the load.
 */
#include "link/LinkTexts.h"

namespace {
bool Chinese(quint8 language) { return language == 0; }
} // namespace

QString InLanguage(quint8 language, const char* chinese, const char* english)
{
    // The language is chosen first, so only the chosen UTF-8 literal is converted.
    return QString::fromUtf8(Chinese(language) ? chinese : english);
}

QString CommStatusText(bool commOk, quint8 language)
{
    if (commOk)
        return Chinese(language) ? QStringLiteral("通信正常") : QStringLiteral("Comm Successful");
    return Chinese(language) ? QStringLiteral("通信等待...") : QStringLiteral("Comm Waiting...");
}

QString ModelStatusText(qint32 modelIndex, const QString& modelName, quint8 language)
{
    const QString lead = Chinese(language) ? QStringLiteral("负载类型: ") : QStringLiteral("Model: ");
    // A negative index means no model is identified, so the line is only the lead, without a name.
    if (modelIndex < 0)
        return lead;
    return Chinese(language) ? lead + modelName + QStringLiteral("可编程直流电子负载")
                             : lead + modelName + QStringLiteral(" DC Electronic Load");
}

QString SystemStatusText(bool workingNormally, quint8 language)
{
    // A system that is not working normally gets an empty text, so the field shows nothing.
    if (!workingNormally)
        return QString();
    return Chinese(language) ? QStringLiteral("系统正常") : QStringLiteral("Working Normally");
}

QString CommFailedText(quint8 language)
{
    return Chinese(language) ? QStringLiteral("通讯失败，请排除故障后再试！")
                             : QStringLiteral("Communction failed,please retry it after debugging.");
}

QString NoAnswerHintText(quint8 language)
{
    return InLanguage(language, "无应答：请检查电缆、端口、地址和波特率",
                      "No answer: check the cable, port, address and baud rate");
}
