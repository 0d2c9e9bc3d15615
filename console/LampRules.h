#pragma once
// Which lamps of the console's lamp row are lit, derived from the shared state.

#include "app/DataStru.h"

struct LampStates {
    bool RV = false, OV = false, OC = false, OP = false, OT = false;
    bool CV = false, CC = false, CR = false, CW = false;
    bool Sense = false, Unreg = false;
    // The trigger lamp is put out by every refresh; the Tran lamp belongs to the
    // dynamic mode and is not part of the refresh.
};

// The mode lamps are all dark while the input is shorted, the load is out of regulation
// or the link is down; otherwise only the lamp of the current mode is lit, and only
// while the input is on. The other lamps mirror their flags.
LampStates LampStatesFor(const LoadStatusStru& status, bool commOk);
