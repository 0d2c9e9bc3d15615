#pragma once
// The files the operator opened or saved last, newest first, per kind ("Config" for
// configurations, "Scheme" for Go/NoGo schemes). They are kept in the program's parameter
// file, section [RecentFiles], keys <kind>1 … <kind>6.

#include <QString>
#include <QStringList>

constexpr int RecentFilesKept = 6;

// The files of `kind` that still exist, newest first.
QStringList ReadRecentFiles(const QString& iniPath, const QString& kind);
// Puts `path` first (once) and writes the list back.
void AddRecentFile(const QString& iniPath, const QString& kind, const QString& path);
