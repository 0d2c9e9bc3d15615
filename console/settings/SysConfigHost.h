#pragma once
// What the settings dialog needs from the window that opened it. The main window
// implements this; tests implement it with a recording fake. The two file routines
// default to the shared parameter-file functions on IniPath. Features add groups of their
// own settings to the dialog through CreateSettingsGroups.

#include <QList>
#include <QtGlobal>

class LoadLink;
class QWidget;
class SysConfigGroup;

class SysConfigHost {
public:
    virtual ~SysConfigHost() = default;

    // Applies SystemPara.CurveLineWidth to the curves of the monitor plots.
    virtual void SetCurveLineWidth() = 0;
    // Stores the SystemPara section.
    virtual void WriteSystemPara();
    // Decides the interface language from the stored language keys (0 Chinese, 1 English).
    virtual quint8 GetSysLanguage();
    // Switches the captions of the window (and of what its switch covers) to `language`.
    virtual void ChangeLanguage(quint8 language) = 0;
    // Makes `mode` the console mode with the current steps and limits.
    virtual void SetLoadOperationMode(int mode) = 0;
    // The link whose TimerSetCommPara reconnects; null when there is none.
    virtual LoadLink* CommLink() = 0;
    // The feature groups the dialog shows below its own, made as children of `parent`
    // each time the dialog opens. None by default.
    virtual QList<SysConfigGroup*> CreateSettingsGroups(QWidget* parent);
};
