#pragma once
// Installs the Chinese translations of every window when the interface language is
// Chinese (0) and removes them for English (1). The English texts are the sources.

#include <QString>
#include <QtGlobal>

void InstallLanguage(quint8 language);

// A text of a window's caption table in the given language, whatever translation is
// installed at the moment: the Chinese of `source` in the compiled Linguist file
// `:/i18n/<qmName>.qm` under `context`, or `source` itself for English (and when the
// file holds no Chinese for it).
QString TextInLanguage(quint8 language, const char* qmName, const char* context, const char* source);
