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
    // The knob moves by half the stored steps: the stored values count a full step of
    // the instrument's own knob, which moves in half steps.
    return {para.DirectKey / 2.0, para.PageUpDown / 2.0, para.MouseScroll / 2.0, para.MAX};
}
