#pragma once
// Where the tests find the shipped files (the source folder) and the programs they start
// (the build folder), whatever folder they run from.

#include <QString>

QString TestSourceDir();
QString TestBinaryDir();
// A path under one of them, e.g. TestBinaryPath("taurex-run").
QString TestSourcePath(const QString& relative);
QString TestBinaryPath(const QString& relative);
