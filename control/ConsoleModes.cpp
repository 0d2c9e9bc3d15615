#include "control/ConsoleModes.h"

#include "app/DataStru.h"
#include "app/NumberText.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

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

QString ModeName(int mode)
{
    switch (ValidMode(mode)) {
    case ModeCV: return QStringLiteral("CV");
    case ModeCR: return QStringLiteral("CR");
    case ModeCW: return QStringLiteral("CW");
    default: return QStringLiteral("CC");
    }
}

QString AboveMaximumNote(int mode, double typed)
{
    const double maximum = std::max(0.0, KnobSettingsFor(mode).maximum);
    if (!(typed > maximum))
        return {};
    const QString unit = ModeUnit(mode);
    return QCoreApplication::translate("SetValueLimit", "%1 %2 is above the %3 maximum, %4 %2")
        .arg(FloatToSysText(typed), unit, ModeName(mode), FloatToSysText(maximum));
}
