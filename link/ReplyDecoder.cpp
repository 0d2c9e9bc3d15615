/*
 * Turns a reply from the load into program state. The function byte picks the coil or register
 * decoder, the kind of the awaited request picks the fields, and the values are written straight
 * into LoadStatus or SystemPara. The returned DecodedReply only carries flags that tell the caller
 * which follow-up steps are due. The helpers beside it check that a buffer is a whole frame from
 * this load, find where a late reply ends, and time the plot samples.
 */
#include "link/ReplyDecoder.h"

#include "app/DataStru.h"
#include "link/ModelTable.h"
#include "link/RequestFrames.h"
#include "link/codec/FrameCodec.h"

#include <cmath>
#include <initializer_list>

namespace {

// Bit 0 is the lowest. In a coil reply byte 3 is the first data byte, and its bit 0 is the first
// coil read.
bool Bit(const QByteArray& frame, int index, int bit)
{
    return (quint8(frame[index]) >> bit) & 1;
}

void DecodeCoils(const QByteArray& frame, quint8 kind, DecodedReply& result)
{
    switch (kind) {
    case RequestKind::SwitchStates:
        LoadStatus.Remote = Bit(frame, 3, 0);
        // The coil locks the panel while RWLock means the lock is allowed, so the bit is inverted,
        // as in SendLoadSetRWLockState.
        LoadStatus.RWLock = !Bit(frame, 3, 1);
        LoadStatus.Sense = Bit(frame, 3, 3);
        break;
    case RequestKind::InputState:
        LoadStatus.InputOn = Bit(frame, 3, 0);
        break;
    case RequestKind::Protection:
        LoadStatus.OC = Bit(frame, 3, 0);
        LoadStatus.OV = Bit(frame, 3, 1);
        LoadStatus.OP = Bit(frame, 3, 2);
        LoadStatus.OT = Bit(frame, 3, 3);
        LoadStatus.RV = Bit(frame, 3, 4);
        LoadStatus.Unreg = Bit(frame, 3, 5);
        // The load drops its input on over-voltage, over-current and over-power.
        if (LoadStatus.OV || LoadStatus.OC || LoadStatus.OP) {
            LoadStatus.InputOn = false;
            // The caller learns of the trip through this flag; OT, RV and Unreg leave InputOn as
            // it was.
            result.InputSwitchedOffByProtection = true;
        }
        break;
    default:
        break;
    }
}

// Only numbers reach the state: a value that is not finite (NaN, infinite) from a
// confused load would show on the displays and end up in files.
bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

void DecodeReadings(const QByteArray& frame, quint32 now, DecodedReply& result)
{
    const double volts = FloatAt(frame, 3);
    const double amps = FloatAt(frame, 7);
    if (!AllFinite({volts, amps})) {
        // An invalid reading: the readouts keep the last valid one, the curves break.
        result.InvalidReading = true;
        return;
    }
    LoadStatus.Voltage = volts;
    LoadStatus.Current = amps;
    LoadStatus.Power = LoadStatus.Voltage * LoadStatus.Current;
    // Below 0.1 mA no division takes place: for example, 12 V at 0.00005 A gives a resistance of
    // 0.
    LoadStatus.Resistance = LoadStatus.Current >= 0.0001 ? LoadStatus.Voltage / LoadStatus.Current : 0.0;
    result.Reading = true;
    // PlotSampleAtOnce forces a sample at once; otherwise one is due once CurveTrackRate seconds
    // have passed since LastPlotTick. An invalid reading has already returned and touches neither
    // value.
    if (PlotSampleAtOnce || IsPlotSampleDue(now, LastPlotTick, SystemPara.CurveTrackRate)) {
        PlotSampleAtOnce = false;
        LastPlotTick = now;
        result.PlotSampleDue = true;
    }
}

void DecodeRegisters(const QByteArray& frame, quint8 kind, quint32 now, DecodedReply& result)
{
    const int length = frame.size();
    switch (kind) {
    case RequestKind::ModeAndModel:
        // Each length bound is the highest offset read plus three (here byte 8 alone), so a short
        // frame leaves the state untouched.
        if (length > 8) {
            const quint8 code = quint8(frame[4]);
            // An unknown mode code gives 0 and keeps the previous mode, while ShortCircuit is
            // still recomputed from the code.
            if (const quint8 mode = ModeFromLoadCode(code))
                LoadStatus.Mode = mode;
            // The load reports a short circuit under the code that switches it on.
            LoadStatus.ShortCircuit = code == LoadCommand::ShortCircuitOn;
            LoadStatus.ModelIndex = quint8(frame[8]);
            SetCVCCCWLimit(LoadStatus.ModelIndex);
            result.ModelIdentified = true;
        }
        break;
    case RequestKind::Readings:
        if (length > 10)
            DecodeReadings(frame, now, result);
        break;
    case RequestKind::Limits:
        // The floats are checked together: one value that is not finite leaves all three limits as
        // they were.
        if (length > 14 && AllFinite({FloatAt(frame, 3), FloatAt(frame, 7), FloatAt(frame, 11)})) {
            SystemPara.CC.MAX = FloatAt(frame, 3);
            SystemPara.CV.MAX = FloatAt(frame, 7);
            SystemPara.CW.MAX = FloatAt(frame, 11);
            result.ModeRefresh = true;
        }
        break;
    case RequestKind::Presets:
        if (length > 18 && AllFinite({FloatAt(frame, 3), FloatAt(frame, 7), FloatAt(frame, 11), FloatAt(frame, 15)})) {
            LoadStatus.PresetI = FloatAt(frame, 3);
            LoadStatus.PresetV = FloatAt(frame, 7);
            LoadStatus.PresetP = FloatAt(frame, 11);
            LoadStatus.PresetR = FloatAt(frame, 15);
            result.ModeRefresh = true;
        }
        break;
    case RequestKind::Capacity:
        if (length > 6 && AllFinite({FloatAt(frame, 3)})) {
            LoadStatus.Capacity = FloatAt(frame, 3);
            result.Capacity = true;
        }
        break;
    default:
        break;
    }
}

} // namespace

bool IsCompleteReply(const QByteArray& buffer)
{
    // Six bytes is the shortest frame, and the CRC check covers the buffer's whole length.
    return buffer.size() >= 6 && CheckCrc(buffer, int(buffer.size()));
}

bool IsReplyFromLoad(const QByteArray& frame, quint8 address)
{
    // Byte 0 is the address and byte 1 the function. A read reply has an address, function, count,
    // count data bytes and two CRC bytes, hence 5 plus the count; a write echo has 8 bytes. Any
    // other function byte, such as an exception reply, is accepted on its address alone.
    if (frame.size() < 4 || quint8(frame[0]) != address)
        return false;
    switch (quint8(frame[1])) {
    case 0x01:
    case 0x03:
        return frame.size() == 5 + quint8(frame[2]);
    case 0x05:
    case 0x10:
        return frame.size() == 8;
    default:
        return true;
    }
}

qsizetype LateFrameLength(const QByteArray& buffer, quint8 address)
{
    // The shortest frame is 6 bytes; both parts must be whole frames with their CRC.
    for (qsizetype length = 6; length + 6 <= buffer.size(); ++length) {
        // Split points are tried from the shortest up, so the first prefix that is a whole frame
        // from this load wins. For example, an 8-byte write echo followed by a 13-byte reading
        // returns 8. The remainder needs only a valid CRC, not this address.
        const QByteArray first = buffer.left(length);
        if (IsCompleteReply(first) && IsReplyFromLoad(first, address) && IsCompleteReply(buffer.mid(length)))
            return length;
    }
    return 0;
}

bool IsPlotSampleDue(quint32 now, quint32 lastTick, double trackRate)
{
    // The subtraction wraps in quint32, so a counter that overflowed still gives the elapsed time:
    // last 0xFFFFFF00 and now 0x100 give 512 ms. trackRate is in seconds.
    return double(quint32(now - lastTick)) / 1000.0 >= trackRate;
}

quint8 ModeFromLoadCode(quint8 loadCode)
{
    switch (loadCode) {
    case 1: return ModeCC;
    case 2: return ModeCV;
    case 3: return ModeCW;
    case 4: return ModeCR;
    default: return 0;
    }
}

DecodedReply DecodeReply(const QByteArray& frame, quint8 awaitingReply, quint32 now)
{
    DecodedReply result;
    // Frames under 4 bytes, write echoes and exception replies return a result with no flags set.
    if (frame.size() < 4)
        return result;
    // The function byte selects the decoder, but awaitingReply decides which fields the data bytes
    // fill.
    switch (quint8(frame[1])) {
    case 0x01:
        DecodeCoils(frame, awaitingReply, result);
        break;
    case 0x03:
        DecodeRegisters(frame, awaitingReply, now, result);
        break;
    default:
        break;
    }
    return result;
}
