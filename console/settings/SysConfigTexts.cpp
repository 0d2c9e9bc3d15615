#include "console/settings/SysConfigTexts.h"

#include <QTranslator>

namespace {

const QTranslator& ChineseTexts()
{
    // Loaded once from the compiled Linguist file that the ui library carries.
    static QTranslator translator;
    static const bool loaded = translator.load(QStringLiteral(":/i18n/settings_zh_CN.qm"));
    Q_UNUSED(loaded);
    return translator;
}

} // namespace

QString SysConfigText(quint8 language, const char* source)
{
    if (language == 0) {
        const QString chinese = ChineseTexts().translate("TSysConfigForm", source);
        if (!chinese.isEmpty())
            return chinese;
    }
    return QString::fromUtf8(source);
}
