#pragma once
// One colour per measured quantity, shared by the readouts, the lamps and the plots, so
// that an operator learns "blue is current" once and finds it everywhere. Resistance
// yellow and power lime are the plot colours operators of these loads are used to;
// voltage and current take colours well apart from those two and from each other.

#include <QColor>

namespace InstrumentPalette {

inline QColor Voltage() { return QColor(0xFF, 0x6E, 0x4A); }     // coral red
inline QColor Current() { return QColor(0x3C, 0xC8, 0xFF); }     // sky blue
inline QColor Resistance() { return QColor(0xFF, 0xFF, 0x00); }  // yellow
inline QColor Power() { return QColor(0x00, 0xFF, 0x00); }       // lime

inline QColor DisplayBackground() { return QColor(0x0B, 0x0F, 0x14); }
inline QColor PanelBackground() { return QColor(0x26, 0x2B, 0x33); }
inline QColor PanelText() { return QColor(0xE6, 0xE9, 0xEE); }
inline QColor LampOff() { return QColor(0x3A, 0x3F, 0x45); }
inline QColor LampOn() { return QColor(0x2E, 0xE8, 0x5A); }      // status lamps
inline QColor LampAlarm() { return QColor(0xFF, 0x3B, 0x30); }   // protection lamps
inline QColor SetValue() { return QColor(0xFF, 0xC1, 0x4D); }    // set-value display (amber)

// Colour of the quantity that belongs to an operating mode (1 CV, 2 CC, 3 CR, 4 CW).
inline QColor ForMode(int mode)
{
    switch (mode) {
    case 1: return Voltage();
    case 3: return Resistance();
    case 4: return Power();
    default: return Current();
    }
}

} // namespace InstrumentPalette
