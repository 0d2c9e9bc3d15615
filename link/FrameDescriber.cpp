/*
 * Turns Modbus frames into short text. A request is sorted by function code: read coils, read
 * registers, write one coil or write registers. Exact start and count pairs from the load's map
 * get a named text, and anything else gets a generic line with the hex address and count. A reply
 * is read against its request: exceptions, write acknowledgements and readings are described from
 * their own bytes, and any other reply repeats its request's description. Every text goes through
 * InLanguage, which supplies one wording per language.
 */
#include "link/FrameDescriber.h"

#include "link/LinkTexts.h"
#include "link/RequestFrames.h"
#include "link/codec/FrameCodec.h"

namespace {
// Big-endian word at byte i; the caller must make sure byte i + 1 exists. Bytes 0x12 0x34 give
// 0x1234.
quint16 Word(const QByteArray& frame, int i)
{
    return quint16((quint8(frame[i]) << 8) | quint8(frame[i + 1]));
}

QString Value(double value, int decimals = 3)
{
    return QString::number(value, 'f', decimals);
}

QString Hex4(quint16 value)
{
    // Zero-padded to four digits, upper case: 26 gives 0x001A.
    return QStringLiteral("0x") + QString::number(value, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

QString ResistanceUnit(quint8 language)
{
    return InLanguage(language, "Ω", "Oh");
}

// Only the exact start and count pairs the program reads are named; any other range, even an
// overlapping one, gets the generic text.
QString ReadCoilsText(quint16 start, quint16 count, quint8 language)
{
    if (start == LoadMap::CoilRemote && count == 4)
        return InLanguage(language, "读取远程、锁定和量测状态", "read remote, lock and sense states");
    if (start == LoadMap::CoilProtection && count == 6)
        return InLanguage(language, "读取保护状态", "read protection flags");
    if (start == LoadMap::CoilInputOn && count == 1)
        return InLanguage(language, "读取输入状态", "read input state");
    // The first arg fills %1 and the second fills %2, wherever they stand in the text, so the
    // English order "count from start" still shows the right values.
    return InLanguage(language, "读取线圈 %1 共 %2 个", "read %2 coils from %1").arg(Hex4(start)).arg(count);
}

QString ReadRegistersText(quint16 start, quint16 count, quint8 language)
{
    if (start == LoadMap::RegReadings && count == 4)
        return InLanguage(language, "读取测量值", "read readings");
    if (start == LoadMap::RegModeAndModel && count == 3)
        return InLanguage(language, "读取模式和型号", "read mode and model");
    if (start == LoadMap::RegLimits && count == 6)
        return InLanguage(language, "读取上限值", "read limits");
    if (start == LoadMap::RegSetCC && count == 8)
        return InLanguage(language, "读取设置值", "read set values");
    if (start == LoadMap::RegCapacity && count == 2)
        return InLanguage(language, "读取电池容量", "read battery capacity");
    return InLanguage(language, "读取寄存器 %1 共 %2 个", "read %2 registers from %1").arg(Hex4(start)).arg(count);
}

QString WriteCoilText(quint16 coil, bool on, quint8 language)
{
    switch (coil) {
    case LoadMap::CoilRemote:
        return on ? InLanguage(language, "切换到 PC 控制", "remote on") : InLanguage(language, "切换到面板控制", "remote off");
    case LoadMap::CoilLocalLock:
        return on ? InLanguage(language, "面板锁定", "panel lock on") : InLanguage(language, "面板解锁", "panel lock off");
    case LoadMap::CoilTrigger:
        return on ? InLanguage(language, "触发置位", "trigger on") : InLanguage(language, "触发复位", "trigger off");
    case LoadMap::CoilSense:
        return on ? InLanguage(language, "远程量测打开", "remote sense on") : InLanguage(language, "远程量测关闭", "remote sense off");
    // An unknown coil is named by its hex address.
    default:
        return (on ? InLanguage(language, "线圈 %1 置位", "coil %1 on") : InLanguage(language, "线圈 %1 复位", "coil %1 off"))
            .arg(Hex4(coil));
    }
}

QString CommandText(quint16 code, quint8 language)
{
    switch (code) {
    case LoadCommand::ActivateCC: return InLanguage(language, "切换到定电流模式", "activate CC");
    case LoadCommand::ActivateCV: return InLanguage(language, "切换到定电压模式", "activate CV");
    case LoadCommand::ActivateCW: return InLanguage(language, "切换到定功率模式", "activate CW");
    case LoadCommand::ActivateCR: return InLanguage(language, "切换到定电阻模式", "activate CR");
    case LoadCommand::StartDynamic: return InLanguage(language, "启动动态模式", "start dynamic mode");
    case LoadCommand::ShortCircuitOn: return InLanguage(language, "短路打开", "short circuit on");
    case LoadCommand::StartBatteryDischarge: return InLanguage(language, "开始电池放电", "start battery discharge");
    case LoadCommand::ApplySettings: return InLanguage(language, "应用设置", "apply settings");
    case LoadCommand::InputOn: return InLanguage(language, "输入打开", "input on");
    case LoadCommand::InputOff: return InLanguage(language, "输入关闭", "input off");
    // An unknown command code is shown in decimal.
    default: return InLanguage(language, "命令 %1", "command %1").arg(code);
    }
}

// A write of one float into a set-value register.
QString SetValueText(quint16 reg, double value, quint8 language)
{
    // Other registers give an empty text, which tells WriteRegistersText to go on to its remaining
    // cases.
    switch (reg) {
    case LoadMap::RegSetCC: return InLanguage(language, "写入定电流值 %1 A", "write CC value %1 A").arg(Value(value));
    case LoadMap::RegSetCV: return InLanguage(language, "写入定电压值 %1 V", "write CV value %1 V").arg(Value(value));
    case LoadMap::RegSetCW: return InLanguage(language, "写入定功率值 %1 W", "write CW value %1 W").arg(Value(value));
    case LoadMap::RegSetCR:
        return InLanguage(language, "写入定电阻值 %1 %2", "write CR value %1 %2").arg(Value(value), ResistanceUnit(language));
    case LoadMap::RegCapacity:
        return InLanguage(language, "写入容量计数 %1 Ah", "write capacity counter %1 Ah").arg(Value(value, 5));
    default:
        return QString();
    }
}

QString WriteRegistersText(const QByteArray& frame, quint8 language)
{
    // Function 0x10 layout: start at bytes 2 and 3, register count at 4 and 5, data byte count at
    // 6, data from byte 7. DescribeRequest has already checked that there are at least 8 bytes.
    const quint16 start = Word(frame, 2);
    const quint16 count = Word(frame, 4);
    const int dataBytes = quint8(frame[6]);
    const QString generic =
        InLanguage(language, "写入寄存器 %1 共 %2 个", "write %2 registers from %1").arg(Hex4(start)).arg(count);
    // The data must be all there (7 header bytes, the data, 2 CRC bytes) to be read.
    if (frame.size() < 9 + dataBytes || dataBytes != 2 * count)
        return generic;
    // Each float takes two registers, so float i starts at byte 7 + 4 × i.
    const auto floatAt = [&](int index) { return double(FloatAt(frame, 7 + 4 * index)); };
    if (start == LoadMap::RegCommand && count == 1)
        return CommandText(Word(frame, 7), language);
    // Three registers from the command register: the command word at byte 7, then the CC value as
    // a float at byte 9.
    if (start == LoadMap::RegCommand && count == 3 && Word(frame, 7) == LoadCommand::ActivateCC)
        return InLanguage(language, "写入定电流值 %1 A 并切换到定电流模式", "write CC value %1 A and activate CC")
            .arg(Value(double(FloatAt(frame, 9))));
    // Any two-register write is first tried as a set value. A register SetValueText does not know
    // falls through to the cases below and, failing those, to the generic text.
    if (count == 2) {
        const QString text = SetValueText(start, floatAt(0), language);
        if (!text.isEmpty())
            return text;
    }
    // Six registers hold three floats, read as current, voltage and power.
    if (start == LoadMap::RegLimits && count == 6)
        return InLanguage(language, "写入上限值 %1 A, %2 V, %3 W", "write limits %1 A, %2 V, %3 W")
            .arg(Value(floatAt(0)), Value(floatAt(1)), Value(floatAt(2)));
    // Four registers hold two floats, the battery voltage and the capacity, with the capacity
    // shown to five decimals.
    if (start == LoadMap::RegBatteryVoltage && count == 4)
        return InLanguage(language, "写入电池电压 %1 V, 容量 %2 Ah", "write battery voltage %1 V, capacity %2 Ah")
            .arg(Value(floatAt(0)), Value(floatAt(1), 5));
    // Thirteen registers: the A and B floats, then the trigger mode as a plain number from the
    // word at data offset 24 (byte 31), inside the 26 data bytes.
    if (start == LoadMap::RegDynamic && count == 13)
        return InLanguage(language, "写入动态参数 A %1 A, B %2 A, 触发方式 %3",
                    "write dynamic parameters A %1 A, B %2 A, trigger mode %3")
            .arg(Value(floatAt(0)), Value(floatAt(1)))
            .arg(Word(frame, 7 + 24));
    return generic;
}
} // namespace

// Codes 1 to 6 are named, and any other code is shown by its number.
QString ExceptionName(quint8 code, quint8 language)
{
    switch (code) {
    case 1: return InLanguage(language, "非法功能码", "illegal function");
    case 2: return InLanguage(language, "非法数据地址", "illegal data address");
    case 3: return InLanguage(language, "非法数据值", "illegal data value");
    case 4: return InLanguage(language, "从站设备故障", "slave device failure");
    case 5: return InLanguage(language, "已确认，处理中", "acknowledge");
    case 6: return InLanguage(language, "从站设备忙", "slave device busy");
    default: return InLanguage(language, "异常码 %1", "exception code %1").arg(code);
    }
}

QString DescribeRequest(const QByteArray& request, quint8 language)
{
    // A request shorter than four bytes gets no text at all.
    if (request.size() < 4)
        return QString();
    const quint8 function = quint8(request[1]);
    // With fewer than eight bytes there is no start and count to read, so such a request, like any
    // unknown function, is named by its function code alone.
    if (request.size() >= 8) {
        const quint16 start = Word(request, 2);
        switch (function) {
        case 0x01: return ReadCoilsText(start, Word(request, 4), language);
        case 0x03: return ReadRegistersText(start, Word(request, 4), language);
        // A coil write counts as on only for the value 0xFF00; any other value reads as off.
        case 0x05: return WriteCoilText(start, Word(request, 4) == 0xFF00, language);
        case 0x10: return WriteRegistersText(request, language);
        default: break;
        }
    }
    // The function is shown as two upper-case hex digits: 15 gives 0x0F.
    return InLanguage(language, "功能码 0x%1", "function 0x%1")
        .arg(QString::number(function, 16).rightJustified(2, QLatin1Char('0')).toUpper());
}

QString DescribeReply(const QByteArray& reply, const QByteArray& request, quint8 language)
{
    // Five bytes (address, function, exception code and two CRC bytes) is the shortest reply
    // described.
    if (reply.size() < 5)
        return QString();
    const quint8 function = quint8(reply[1]);
    // The high bit of the function byte marks an exception reply, and byte 2 holds its code.
    if (function & 0x80)
        return InLanguage(language, "拒绝：%1", "refused: %1").arg(ExceptionName(quint8(reply[2]), language));
    if (function == 0x05 || function == 0x10)
        return InLanguage(language, "已确认", "acknowledged");
    // A reading reply carries voltage and current; other read replies are named by the
    // request they answer.
    const bool readings = request.size() >= 8 && quint8(request[1]) == 0x03 && Word(request, 2) == LoadMap::RegReadings;
    // Only the request's start address is checked, not its count. The two floats sit after
    // address, function and byte count, at bytes 3 and 7, and 13 bytes also covers the CRC.
    if (function == 0x03 && readings && reply.size() >= 13)
        return InLanguage(language, "测量值 %1 V, %2 A", "readings %1 V, %2 A")
            .arg(Value(double(FloatAt(reply, 3)), 4), Value(double(FloatAt(reply, 7)), 4));
    // Reads of other ranges and short reading replies are described by the request they answer.
    return InLanguage(language, "应答：%1", "reply: %1").arg(DescribeRequest(request, language));
}

QString FaultText(FrameFault fault, const QByteArray& bytes, quint8 language)
{
    switch (fault) {
    case FrameFault::None: return QString();
    case FrameFault::TimeOut: return InLanguage(language, "超时", "time-out");
    case FrameFault::CrcError: return InLanguage(language, "CRC 错误", "CRC error");
    case FrameFault::Foreign: return InLanguage(language, "地址或长度不符", "wrong address or length");
    case FrameFault::Exception:
        // The code comes from byte 2 when the bytes reach that far, and is 0 otherwise.
        return InLanguage(language, "异常 %1", "exception %1").arg(bytes.size() > 2 ? quint8(bytes[2]) : 0);
    case FrameFault::Late: return InLanguage(language, "应答过迟", "late reply");
    case FrameFault::Dropped: return InLanguage(language, "连接中断", "dropped");
    }
    // Each enum value returns inside the switch, so only a value outside the enum gets here.
    return QString();
}
