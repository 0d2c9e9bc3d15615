#pragma once
// Texts the link shows in the status bar and in its one message box, in the interface
// language (0 Chinese, anything else English).

#include <QString>

QString CommStatusText(bool commOk, quint8 language);
QString ModelStatusText(qint32 modelIndex, const QString& modelName, quint8 language);
QString SystemStatusText(bool workingNormally, quint8 language);
QString CommFailedText(quint8 language);
