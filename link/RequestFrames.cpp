/*
 * Builds every request frame byte by byte: address, function code, big-endian words or floats,
 * then the CRC appended last. The two read builders share ReadFrame, and every command and value
 * builder packs its data block and hands it to WriteRegistersFrame, which adds the register count
 * and byte count.
 */
#include "link/RequestFrames.h"

#include "link/codec/FrameCodec.h"

namespace {

void AppendWord(QByteArray& frame, quint16 word)
{
    // High byte first, as Modbus words go on the wire: 0x0A00 appends 0A then 00.
    frame.append(char(word >> 8)).append(char(word & 0xFF));
}

QByteArray ReadFrame(quint8 address, quint8 function, quint16 start, quint8 count)
{
    QByteArray frame;
    frame.reserve(8);
    frame.append(char(address)).append(char(function));
    AppendWord(frame, start);
    // The count goes out as a full word whose high byte is always 0, since a quint8 count never
    // exceeds 255.
    AppendWord(frame, count);
    // The CRC must come last, because it covers every byte appended before it.
    AppendCrc(frame);
    return frame;
}

} // namespace

QByteArray ReadCoilsFrame(quint8 address, quint16 start, quint8 count)
{
    return ReadFrame(address, 0x01, start, count);
}

QByteArray ReadRegistersFrame(quint8 address, quint16 start, quint8 count)
{
    return ReadFrame(address, 0x03, start, count);
}

QByteArray WriteCoilFrame(quint8 address, quint16 coil, bool on)
{
    QByteArray frame;
    frame.reserve(8);
    frame.append(char(address)).append(char(0x05));
    AppendWord(frame, coil);
    // Traced: coil 0x0510 switched on gives address, 05, 05 10, FF 00, then two CRC bytes, eight
    // bytes in all.
    AppendWord(frame, on ? 0xFF00 : 0x0000);
    AppendCrc(frame);
    return frame;
}

QByteArray WriteRegistersFrame(quint8 address, quint16 start, const QByteArray& data)
{
    QByteArray frame;
    frame.reserve(9 + data.size());
    frame.append(char(address)).append(char(0x10));
    AppendWord(frame, start);
    // The register count is the data size halved, and the byte count follows it: three floats are
    // 12 bytes, sent as 6 registers and a byte count of 12.
    AppendWord(frame, quint16(data.size() / 2));
    frame.append(char(data.size()));
    frame.append(data);
    AppendCrc(frame);
    return frame;
}

QByteArray CommandFrame(quint8 address, quint8 code)
{
    QByteArray data;
    // The command code fills one whole register: InputOn (42) goes out as 00 2A.
    AppendWord(data, code);
    return WriteRegistersFrame(address, LoadMap::RegCommand, data);
}

QByteArray FloatRegisterFrame(quint8 address, quint16 reg, double value)
{
    QByteArray data;
    AppendFloat(data, value);
    return WriteRegistersFrame(address, reg, data);
}

QByteArray CCBlockFrame(quint8 address, double current)
{
    QByteArray data;
    // The command word at 0x0A00 is followed by the float, which lands at 0x0A01 and 0x0A02, the
    // CC set-value pair.
    AppendWord(data, LoadCommand::ActivateCC);
    AppendFloat(data, current);
    return WriteRegistersFrame(address, LoadMap::RegCommand, data);
}

QByteArray LimitsFrame(quint8 address, double voltageMax, double currentMax, double powerMax)
{
    QByteArray data;
    // The parameters take voltage first, but the bytes are written in the load's register order:
    // current at 0x0A34, voltage at 0x0A36, power at 0x0A38.
    AppendFloat(data, currentMax);
    AppendFloat(data, voltageMax);
    AppendFloat(data, powerMax);
    return WriteRegistersFrame(address, LoadMap::RegLimits, data);
}

QByteArray BatteryVoltageCapacityFrame(quint8 address, double voltage, double capacity)
{
    QByteArray data;
    AppendFloat(data, voltage);
    AppendFloat(data, capacity);
    return WriteRegistersFrame(address, LoadMap::RegBatteryVoltage, data);
}

QByteArray DynamicModeFrame(quint8 address, int triggerMode, double levelA, double widthA, double rising,
                            double levelB, double widthB, double falling)
{
    QByteArray data;
    // The list order is the register order from 0x0A21 (A, B, widths, rising, falling), not the
    // order of the parameters.
    for (double value : {levelA, levelB, widthA, widthB, rising, falling})
        AppendFloat(data, value);
    // Six floats fill 12 registers from 0x0A21, so this word lands at 0x0A2D, the trigger-mode
    // register.
    AppendWord(data, (triggerMode == 1 || triggerMode == 2) ? quint16(triggerMode) : quint16(0));
    return WriteRegistersFrame(address, LoadMap::RegDynamic, data);
}
