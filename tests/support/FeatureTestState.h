#pragma once
// Fresh shared state for a test of a feature on the console: every flag and parameter
// section back to its start value, the parameter file in a temporary folder, English
// texts with the English resistance unit.

#include "app/DataStru.h"
#include "app/FeatureParaStru.h"
#include "control/ConsoleFlags.h"

#include <QTemporaryDir>

inline void ResetFeatureTestState(const QTemporaryDir& dir)
{
    ResetSharedState();
    ResetConsoleFlags();
    ResetFeatureParaState();
    IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
    ResistanceUnit = QStringLiteral("Oh");
    UILanguage = 1;
}
