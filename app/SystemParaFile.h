#pragma once
// Reading and writing the SystemPara section of the parameter file, the decimal
// separator bookkeeping, and the choice of the interface language.
// An empty file name means IniPath.

#include <QLocale>
#include <QString>

void ReadSystemPara(const QString& fileName = QString());
void WriteSystemPara(const QString& fileName = QString());
void ReadSysDecimalPara(const QString& fileName = QString(), const QLocale& systemLocale = QLocale::system());
void WriteSysDecimalPara(const QString& fileName = QString());
// 0 Chinese, 1 English: from AutoDetectLanguage/ManualLanguage in the file, and when
// auto-detecting, Chinese only for a Chinese (China) system locale.
quint8 GetSysLanguage(const QString& fileName = QString(), const QLocale& systemLocale = QLocale::system());
