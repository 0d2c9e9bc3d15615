#pragma once
// What each operating mode (1 CV, 2 CC, 3 CR, 4 CW) means for the console: its unit,
// the decimals of its reading, and the knob settings derived from SystemPara.

#include <QString>

// "V", "A", ResistanceUnit ("Ω" / "Oh") or "W"; CC for any other value.
QString ModeUnit(int mode);
// "CV", "CC", "CR" or "CW"; CC for any other value.
QString ModeName(int mode);
// Why a typed set value is not applied as typed: "99 A is above the CC maximum, 30 A".
// Values above the mode's maximum are applied as the maximum; the note says so wherever
// such a value is entered. Empty when `typed` is within the maximum.
QString AboveMaximumNote(int mode, double typed);
// Decimals of the mode's reading on the actual-value display: 5 in CC, 4 otherwise.
int ReadingDecimals(int mode);
// Normalises a mode number: 1, 3 and 4 stay, anything else is CC (2).
int ValidMode(int mode);

// Knob configuration of a mode: the stored steps halved, and the mode's MAX.
struct KnobSettings {
    double keyStep;
    double pageStep;
    double wheelStep;
    double maximum;
};
KnobSettings KnobSettingsFor(int mode);
