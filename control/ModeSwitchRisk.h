#pragma once
// Whether a mode switch with the input on would make the load draw more than it draws now.
// A mode switch applies the new mode's stored level at once: CV's 0 V on a supply pulls it
// down to its current limit, CR's 0.1 Ω nearly shorts it. The console asks before such a
// switch; a switch that draws the same or less goes through as clicked.

// `level` is the new mode's set value (V, A, Ω or W); `voltageNow` and `currentNow` are
// the latest readings. The estimate is the current the new level asks for at the present
// voltage (CV: any level below the present voltage, since the source then gives what it can).
bool ModeSwitchDrawsMore(int newMode, double level, double voltageNow, double currentNow);
