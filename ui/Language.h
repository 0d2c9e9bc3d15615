#pragma once
// Installs the Chinese translations of every window when the interface language is
// Chinese (0) and removes them for English (1). The English texts are the sources.

#include <QtGlobal>

void InstallLanguage(quint8 language);
