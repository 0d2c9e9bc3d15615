#pragma once
// Texts of the settings dialog in either language, independent of which translators
// the application has installed: the dialog is told its language (ChangeLanguage) and
// must show exactly that one. The English text is the source; the Chinese one comes
// from the dialog's Qt Linguist file (context "TSysConfigForm").

#include <QString>
#include <QtGlobal>

// `source` must be marked with QT_TRANSLATE_NOOP("TSysConfigForm", ...).
// Language 0 gives the Chinese text (the source itself if it has none), any other
// value the English source.
QString SysConfigText(quint8 language, const char* source);
