#include "control/ConsoleModes.h"

#include "app/DataStru.h"

int ValidMode(int mode)
{
    return (mode == ModeCV || mode == ModeCR || mode == ModeCW) ? mode : ModeCC;
}

QString ModeUnit(int mode)
{
    switch (ValidMode(mode)) {
    case ModeCV: return QStringLiteral("V");
    case ModeCR: return ResistanceUnit;
    case ModeCW: return QStringLiteral("W");
    default: return QStringLiteral("A");
    }
}

int ReadingDecimals(int mode)
{
    return ValidMode(mode) == ModeCC ? 5 : 4;
}

KnobSettings KnobSettingsFor(int mode)
{
    const ModeKnobPara& para = SystemPara.knob(ValidMode(mode));
    // One key press, page or wheel notch moves exactly the step the settings dialog shows
    // and stores (halving it gave the operator half of what the dialog promised).
    return {para.DirectKey, para.PageUpDown, para.MouseScroll, para.MAX};
}
