/*
 * Default host behaviour: both routines call the global functions of the same name, and no feature
 * groups are made.
 */
#include "console/settings/SysConfigHost.h"

#include "app/SystemParaFile.h"

void SysConfigHost::WriteSystemPara()
{
    ::WriteSystemPara();
}

quint8 SysConfigHost::GetSysLanguage()
{
    return ::GetSysLanguage();
}

QList<SysConfigGroup*> SysConfigHost::CreateSettingsGroups(QWidget*)
{
    return {};
}
