#pragma once
// Texts the link shows in the status bar and in its one message box, in the interface
// language (0 Chinese, anything else English).

#include <QString>

// The text of the interface language from a pair given in UTF-8.
QString InLanguage(quint8 language, const char* chinese, const char* english);

QString CommStatusText(bool commOk, quint8 language);
QString ModelStatusText(qint32 modelIndex, const QString& modelName, quint8 language);
QString SystemStatusText(bool workingNormally, quint8 language);
QString CommFailedText(quint8 language);
// What to check while the load does not answer (status bar, system field).
QString NoAnswerHintText(quint8 language);
