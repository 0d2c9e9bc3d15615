/*
 * Translates between the program's mode numbers, the set-value registers and the load's command
 * codes, and tells which command codes the load accepts. Mode 2, and any unknown mode, falls
 * through to CC.
 */
#include "link/codec/LoadCommands.h"

quint16 SetValueRegister(int mode)
{
    switch (mode) {
    case 1: return LoadMap::RegSetCV;
    case 3: return LoadMap::RegSetCR;
    case 4: return LoadMap::RegSetCW;
    // Mode 2 arrives here together with every out-of-range value, so a bad mode selects CC rather
    // than failing.
    default: return LoadMap::RegSetCC;
    }
}

quint8 ModeCommand(int mode)
{
    switch (mode) {
    case 1: return LoadCommand::ActivateCV;
    case 3: return LoadCommand::ActivateCR;
    case 4: return LoadCommand::ActivateCW;
    default: return LoadCommand::ActivateCC;
    }
}

int ModeOfSetValueRegister(quint16 reg)
{
    switch (reg) {
    case LoadMap::RegSetCV: return 1;
    case LoadMap::RegSetCC: return 2;
    case LoadMap::RegSetCR: return 3;
    case LoadMap::RegSetCW: return 4;
    // Unlike the two functions above, this has no fallback mode: an unknown register gives 0.
    default: return 0;
    }
}

bool LoadCommand::IsKnown(int code)
{
    switch (code) {
    case ActivateCC: case ActivateCV: case ActivateCW: case ActivateCR: case StartDynamic: case ShortCircuitOn:
    case StartBatteryDischarge: case ApplySettings: case InputOn: case InputOff:
        return true;
    default:
        return false;
    }
}
