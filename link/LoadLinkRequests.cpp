// The request builders of the link: each puts one frame on the line with the kind its
// reply is decoded by, and some follow it with a command to the command register.
#include "link/LoadLink.h"

#include "app/DataStru.h"
#include "link/RequestFrames.h"

namespace {
quint8 Address()
{
    return SystemPara.LoadAddress;
}
} // namespace

void LoadLink::SendLoadReadRemoteRWLockSenseState(int wait)
{
    SendDataToCommPort(ReadCoilsFrame(Address(), LoadMap::CoilRemote, 4), RequestKind::SwitchStates, wait);
}

void LoadLink::SendLoadReadOVOCOPOTRVUNREGState(int wait)
{
    SendDataToCommPort(ReadCoilsFrame(Address(), LoadMap::CoilProtection, 6), RequestKind::Protection, wait);
}

void LoadLink::SendLoadReadOutputState(int wait)
{
    SendDataToCommPort(ReadCoilsFrame(Address(), LoadMap::CoilInputOn, 1), RequestKind::InputState, wait);
}

void LoadLink::SendLoadReadModeAndMODEL(int wait)
{
    SendDataToCommPort(ReadRegistersFrame(Address(), LoadMap::RegModeAndModel, 3), RequestKind::ModeAndModel, wait);
}

void LoadLink::SendLoadReadUI(int wait)
{
    SendDataToCommPort(ReadRegistersFrame(Address(), LoadMap::RegReadings, 4), RequestKind::Readings, wait);
}

void LoadLink::SendLoadReadVCPMAX(int wait)
{
    SendDataToCommPort(ReadRegistersFrame(Address(), LoadMap::RegLimits, 6), RequestKind::Limits, wait);
}

void LoadLink::SendLoadReadPreSetVCRP(int wait)
{
    SendDataToCommPort(ReadRegistersFrame(Address(), LoadMap::RegSetCC, 8), RequestKind::Presets, wait);
}

void LoadLink::SendLoadReadBatteryCapacity(int wait)
{
    SendDataToCommPort(ReadRegistersFrame(Address(), LoadMap::RegCapacity, 2), RequestKind::Capacity, wait);
}

RequestOutcome LoadLink::SendLoadSetRemoteState(bool on, int wait)
{
    return SendDataToCommPort(WriteCoilFrame(Address(), LoadMap::CoilRemote, on), RequestKind::Write, wait);
}

RequestOutcome LoadLink::SendLoadSetRWLockState(bool flag, int wait)
{
    // The load's coil locks the front panel; the flag allows it, hence the inversion.
    return SendDataToCommPort(WriteCoilFrame(Address(), LoadMap::CoilLocalLock, !flag), RequestKind::Write, wait);
}

RequestOutcome LoadLink::SendLoadSetTriggerState(bool on, int wait)
{
    return SendDataToCommPort(WriteCoilFrame(Address(), LoadMap::CoilTrigger, on), RequestKind::Write, wait);
}

RequestOutcome LoadLink::SendLoadSetSenseState(bool on, int wait, int cmdWait)
{
    const RequestOutcome coil = SendDataToCommPort(WriteCoilFrame(Address(), LoadMap::CoilSense, on), RequestKind::Write, wait);
    const RequestOutcome command = SendLoadWriteCMD(LoadCommand::ApplySettings, cmdWait);
    // Done only when the load took both: an acknowledged command must not hide a coil
    // write that never arrived.
    return coil.Ok() ? command : coil;
}

RequestOutcome LoadLink::SendLoadWriteCMD(quint8 code, int wait)
{
    return SendDataToCommPort(CommandFrame(Address(), code), RequestKind::Write, wait);
}

RequestOutcome LoadLink::SendLoadWriteXRAMFloat(quint16 reg, quint8 code, double value, int wait, int cmdWait)
{
    const RequestOutcome outcome = SendDataToCommPort(FloatRegisterFrame(Address(), reg, value), RequestKind::Write, wait);
    if (code == 0)
        return outcome;
    const RequestOutcome command = SendLoadWriteCMD(code, cmdWait);
    // Done only when the load took both frames: the command alone would switch the load
    // into the mode with its old value.
    return outcome.Ok() ? command : outcome;
}

RequestOutcome LoadLink::SendLoadWriteCCBlock(int wait, double value)
{
    return SendDataToCommPort(CCBlockFrame(Address(), value), RequestKind::Write, wait);
}

RequestOutcome LoadLink::SendLoadSetVCPMAX(int wait, int cmdWait, double voltageMax, double currentMax, double powerMax)
{
    SendDataToCommPort(LimitsFrame(Address(), voltageMax, currentMax, powerMax), RequestKind::Write, wait);
    return SendLoadWriteCMD(LoadCommand::ApplySettings, cmdWait);
}

RequestOutcome LoadLink::SendLoadSetBatteryVoltageCapacity(int wait, double voltage, double capacity)
{
    return SendDataToCommPort(BatteryVoltageCapacityFrame(Address(), voltage, capacity), RequestKind::Write, wait);
}

RequestOutcome LoadLink::SendLoadSetDynamicModePara(int triggerMode, int wait, double levelA, double widthA, double rising,
                                          double levelB, double widthB, double falling, int cmdWait)
{
    SendDataToCommPort(DynamicModeFrame(Address(), triggerMode, levelA, widthA, rising, levelB, widthB, falling),
                       RequestKind::Write, wait);
    return SendLoadWriteCMD(LoadCommand::StartDynamic, cmdWait);
}
