/*
 * Turns the shared load status and the link state into the on/off set for the console's lamp row.
 */
#include "console/LampRules.h"

LampStates LampStatesFor(const LoadStatusStru& status, bool commOk)
{
    LampStates lamps;
    // Example: in mode CC with the input on, only CC lights; if Unreg is also set, all four mode
    // lamps stay dark while the Unreg lamp lights.
    const bool modeLampsDark = status.ShortCircuit || status.Unreg || !commOk;
    if (!modeLampsDark && status.InputOn) {
        lamps.CV = status.Mode == ModeCV;
        lamps.CC = status.Mode == ModeCC;
        lamps.CR = status.Mode == ModeCR;
        lamps.CW = status.Mode == ModeCW;
    }
    lamps.Sense = status.Sense;
    lamps.RV = status.RV;
    lamps.OV = status.OV;
    lamps.OC = status.OC;
    lamps.OP = status.OP;
    lamps.OT = status.OT;
    lamps.Unreg = status.Unreg;
    return lamps;
}
