/*
 * Simulates the load as a Modbus slave. Register and coil writes change the settings held in m_s,
 * and every change ends in refresh(), which takes the operating point from Regulate() against the
 * source device and lets crossed limits latch protection flags and switch the input off. advance()
 * moves simulated time in steps small enough for a battery, capacitor or dynamic waveform,
 * refreshing after each step. A float spans two registers, high word at the base address;
 * readRegisters and writeRegisters split and join the words through FloatBase, floatBits and
 * setFloat. Forced protection flags are ORed into what is reported without being stored in m_s.
 */
#include "sim/LoadModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

using namespace LoadMap;

namespace {
constexpr double kRelTolerance = 1e-6;
constexpr double kAbsTolerance = 1e-9;

// A limit counts as crossed only beyond a small margin, so a value equal to its limit after float
// rounding does not trip. With a limit of 10, the threshold is 10.00001 plus 1e-9.
bool Exceeds(double value, double limit)
{
    return value > limit * (1.0 + kRelTolerance) + kAbsTolerance;
}

// Base (high-word) register of the float a register belongs to, or 0 when it holds none.
quint16 FloatBase(quint16 address)
{
    // Linear search over the pairs. For example, RegSetCV + 1 gives RegSetCV, while the command
    // register gives 0.
    static const quint16 bases[] = {RegSetCC, RegSetCV, RegSetCW, RegSetCR,
                                    RegDynamicLevelA, RegDynamicLevelB, RegDynamicWidthA, RegDynamicWidthB, RegDynamicRising, RegDynamicFalling,
                                    RegBatteryVoltage, RegCapacity, RegCurrentLimit, RegVoltageLimit,
                                    RegPowerLimit, RegMeasuredVoltage, RegMeasuredCurrent};
    for (quint16 base : bases)
        if (address == base || address == base + 1)
            return base;
    return 0;
}

// The float's bytes are reinterpreted unchanged, so the registers carry the raw IEEE 754
// single-precision bits.
quint32 Bits(float value) { return std::bit_cast<quint32>(value); }
}

LoadModel::LoadModel(const SimConfig& config) : m_config(config), m_device(config.device)
{
    // The settable limits start at the rated values; the caps below keep a larger setting from
    // taking effect.
    m_s.modelCode = config.modelCode;
    m_s.currentLimit = float(config.ratedCurrent);
    m_s.voltageLimit = float(config.ratedVoltage);
    m_s.powerLimit = float(config.ratedPower);
    refresh();
}

// A limit written above the rating stays in the register, but the rating still applies: 40 A set
// on a 30 A load caps at 30 A.
double LoadModel::currentCap() const { return std::min<double>(m_s.currentLimit, m_config.ratedCurrent); }
double LoadModel::voltageCap() const { return std::min<double>(m_s.voltageLimit, m_config.ratedVoltage); }
double LoadModel::powerCap() const { return std::min<double>(m_s.powerLimit, m_config.ratedPower); }

OperatingPoint LoadModel::operatingPoint() const
{
    const SourceCurve source{m_device.openCircuitVoltage(), m_device.internalResistance(), m_device.currentLimit()};
    // With the input off, no current flows and the terminal shows the source's open-circuit
    // voltage.
    if (!m_s.inputOn)
        return {source.openCircuitVoltage, 0.0, false};
    switch (m_s.mode) {
    case SimMode::CC:
    case SimMode::BatteryDischarge:
        return Regulate(source, RegulationKind::ConstantCurrent, m_s.setCurrent, currentCap());
    case SimMode::CV:
        return Regulate(source, RegulationKind::ConstantVoltage, m_s.setVoltage, currentCap());
    case SimMode::CW:
        return Regulate(source, RegulationKind::ConstantPower, m_s.setPower, currentCap());
    case SimMode::CR:
        return Regulate(source, RegulationKind::ConstantResistance, m_s.setResistance, currentCap());
    case SimMode::ShortCircuit:
        return Regulate(source, RegulationKind::Short, 0.0, currentCap());
    case SimMode::Dynamic:
        // Dynamic mode is regulated as constant current at the waveform's present level.
        return Regulate(source, RegulationKind::ConstantCurrent, m_waveform.current(), currentCap());
    }
    // A mode the switch does not list is treated like input off.
    return {source.openCircuitVoltage, 0.0, false};
}

// Settles the operating point: a crossed limit latches its flag and switches the input
// off, as the load protects itself; then the point is taken again with the input off.
void LoadModel::refresh()
{
    // Three passes are enough for the usual case: one point with the input on, and after a trip
    // one with it off. If neither settles, the point after the loop is taken without further
    // checks.
    for (int pass = 0; pass < 3; ++pass) {
        const OperatingPoint point = operatingPoint();
        bool trip = false;
        // Overvoltage is checked even with the input off, since the source alone can exceed the
        // voltage cap.
        if (Exceeds(point.voltage, voltageCap())) {
            m_s.protection.ov = true;
            trip = true;
        }
        if (m_s.inputOn) {
            // Infinite current is overcurrent in every mode. The finite cap check is skipped in
            // short-circuit mode, where the regulation itself is expected to run at the cap.
            if (std::isinf(point.current)
                || (m_s.mode != SimMode::ShortCircuit && Exceeds(point.current, currentCap()))) {
                m_s.protection.oc = true;
                trip = true;
            } else if (Exceeds(point.voltage * point.current, powerCap())) {
                m_s.protection.op = true;
                trip = true;
            }
            // In dynamic mode the higher level counts, even at a moment the current is low:
            // the load trips on the first pulse, whenever somebody looks.
            if (!trip && m_s.mode == SimMode::Dynamic) {
                const SourceCurve source{m_device.openCircuitVoltage(), m_device.internalResistance(), m_device.currentLimit()};
                const OperatingPoint peak = Regulate(source, RegulationKind::ConstantCurrent,
                                                     std::max(m_s.dynamic.levelA, m_s.dynamic.levelB), currentCap());
                if (Exceeds(peak.current, currentCap())) {
                    m_s.protection.oc = true;
                    trip = true;
                } else if (Exceeds(peak.voltage * peak.current, powerCap())) {
                    m_s.protection.op = true;
                    trip = true;
                }
            }
            // Forced flags switch the input off as real ones do, but they are not latched into
            // m_s; reportedProtection() adds them when read.
            if (m_forced.ov || m_forced.oc || m_forced.op)
                trip = true;
            // Battery discharge ends by itself at the battery voltage, when one is set.
            if (m_s.mode == SimMode::BatteryDischarge && m_s.batteryVoltage > 0
                && point.voltage < m_s.batteryVoltage)
                m_s.inputOn = false;
        }
        // A trip with the input on switches it off and goes round again, so the stored point after
        // a trip is the idle one.
        if (trip && m_s.inputOn) {
            m_s.inputOn = false;
            continue;
        }
        // A point computed while the input was still on carries current, so one more pass is
        // needed to get the zero-current point.
        if (!m_s.inputOn && point.current != 0.0)
            continue;   // input just went off: take the idle point
        m_point = point;
        // Unregulated is reported only while the input is on.
        m_s.protection.unreg = m_s.inputOn && point.unregulated;
        return;
    }
    // Fallback after three passes that did not settle; unreg is cleared rather than taken from
    // this point.
    m_point = operatingPoint();
    m_s.protection.unreg = false;
}

void LoadModel::advance(double seconds)
{
    double remaining = seconds;
    while (remaining > 0) {
        const bool drawing = m_s.inputOn && m_point.current > 0;
        const bool dynamic = m_s.mode == SimMode::Dynamic;
        // Only a battery or capacitor changes while current flows; a supply stays the
        // same, so the whole interval is one step (the waveform jumps ahead by itself).
        if (!drawing || m_device.config().kind == SimDeviceKind::Supply) {
            if (drawing) {
                m_device.draw(m_point.current, remaining);
                if (m_s.mode == SimMode::BatteryDischarge)
                    m_s.capacityAh += m_point.current * remaining / 3600.0;
            }
            if (dynamic)
                m_waveform.advance(remaining);
            m_time += remaining;
            refresh();
            break;
        }
        // Steps are at most 100 ms. In dynamic mode they are at most 10 ms and no longer than the
        // time to the next corner, but at least 0.1 ms, so a corner that is already due cannot
        // stall the loop.
        double step = std::min(remaining, 0.1);
        if (dynamic)
            step = std::min({step, 0.01, std::max(1e-4, m_waveform.secondsToNextCorner())});
        if (m_device.config().kind == SimDeviceKind::Capacitor) {
            // Keep each step's voltage change below 2 %.
            const double c = m_device.config().capacitanceF;
            step = std::min(step, std::max(1e-5, 0.02 * m_device.openCircuitVoltage() * c / m_point.current));
        }
        // Each step draws the current found by the previous refresh; the refresh after it gives
        // the next step its new point.
        m_device.draw(m_point.current, step);
        if (m_s.mode == SimMode::BatteryDischarge)
            m_s.capacityAh += m_point.current * step / 3600.0;
        if (dynamic)
            m_waveform.advance(step);
        m_time += step;
        remaining -= step;
        refresh();
    }
}

SimLoadState LoadModel::state() const
{
    SimLoadState s = m_s;
    s.protection = reportedProtection();
    // An override replaces only the reported voltage and current; protection still works from the
    // computed operating point.
    if (m_override) {
        s.voltage = m_override->first;
        s.current = m_override->second;
    } else {
        s.voltage = m_point.voltage;
        s.current = m_point.current;
    }
    s.sourceVoltage = m_device.openCircuitVoltage();
    s.simTimeS = m_time;
    return s;
}

void LoadModel::applyState(const SimLoadState& edited)
{
    // The previous mode and dynamic settings are kept so the waveform restarts only when dynamic
    // mode is entered or its parameters change. An edit of anything else leaves it running.
    const SimMode previousMode = m_s.mode;
    const SimDynamicPara previousDynamic = m_s.dynamic;
    SimLoadState next = edited;
    // Measured fields always come from the model, never from the edit.
    next.voltage = next.current = next.sourceVoltage = 0;
    next.simTimeS = 0;
    m_s = next;
    if (m_s.mode == SimMode::Dynamic
        && (previousMode != SimMode::Dynamic || !(previousDynamic == m_s.dynamic)))
        m_waveform.start(m_s.dynamic);
    if (m_s.protection.ov || m_s.protection.oc || m_s.protection.op)
        m_s.inputOn = false;   // a protection flag that is set keeps the input off
    refresh();
}

void LoadModel::setDevice(const SimDeviceConfig& device)
{
    // The new device object replaces the old one together with whatever state it had built up.
    // refresh() then checks the limits against the new source at once.
    m_device = SourceDevice(device);
    refresh();
}

void LoadModel::setMeasuredOverride(float volts, float amps) { m_override = std::make_pair(volts, amps); }
void LoadModel::clearMeasuredOverride() { m_override.reset(); }

void LoadModel::forceProtection(const SimProtection& forced)
{
    m_forced = forced;
    refresh();
}

SimProtection LoadModel::reportedProtection() const
{
    return SimProtection::fromBits(m_s.protection.bits() | m_forced.bits());
}

bool LoadModel::IsReadableRegister(quint16 a)
{
    // Any address outside these ranges makes readRegisters fail the whole request.
    return (a >= RegSetCC && a <= RegSetCR + 1) || (a >= RegCapacity && a <= RegCapacity + 1)
           || (a >= RegCurrentLimit && a <= RegPowerLimit + 1) || (a >= RegMeasuredVoltage && a <= RegModelCode);
}

bool LoadModel::IsWritableRegister(quint16 a)
{
    return (a >= RegCommand && a <= RegSetCR + 1) || (a >= RegDynamicLevelA && a <= RegCapacity + 1)
           || (a >= RegCurrentLimit && a <= RegPowerLimit + 1);
}

std::optional<quint32> LoadModel::floatBits(quint16 base) const
{
    switch (base) {
    case RegSetCC: return Bits(m_s.setCurrent);
    case RegSetCV: return Bits(m_s.setVoltage);
    case RegSetCW: return Bits(m_s.setPower);
    case RegSetCR: return Bits(m_s.setResistance);
    case RegDynamicLevelA: return Bits(m_s.dynamic.levelA);
    case RegDynamicLevelB: return Bits(m_s.dynamic.levelB);
    case RegDynamicWidthA: return Bits(m_s.dynamic.widthAMs);
    case RegDynamicWidthB: return Bits(m_s.dynamic.widthBMs);
    case RegDynamicRising: return Bits(m_s.dynamic.risingMs);
    case RegDynamicFalling: return Bits(m_s.dynamic.fallingMs);
    case RegBatteryVoltage: return Bits(m_s.batteryVoltage);
    // capacityAh is a double and is narrowed to float for the register pair.
    case RegCapacity: return Bits(float(m_s.capacityAh));
    case RegCurrentLimit: return Bits(m_s.currentLimit);
    case RegVoltageLimit: return Bits(m_s.voltageLimit);
    case RegPowerLimit: return Bits(m_s.powerLimit);
    // The measured registers show the override while one is set, matching state().
    case RegMeasuredVoltage: return Bits(m_override ? m_override->first : float(m_point.voltage));
    case RegMeasuredCurrent: return Bits(m_override ? m_override->second : float(m_point.current));
    default: return std::nullopt;
    }
}

void LoadModel::setFloat(quint16 base, float v)
{
    switch (base) {
    case RegSetCC: m_s.setCurrent = v; break;
    case RegSetCV: m_s.setVoltage = v; break;
    case RegSetCW: m_s.setPower = v; break;
    case RegSetCR: m_s.setResistance = v; break;
    case RegDynamicLevelA: m_s.dynamic.levelA = v; break;
    case RegDynamicLevelB: m_s.dynamic.levelB = v; break;
    case RegDynamicWidthA: m_s.dynamic.widthAMs = v; break;
    case RegDynamicWidthB: m_s.dynamic.widthBMs = v; break;
    case RegDynamicRising: m_s.dynamic.risingMs = v; break;
    case RegDynamicFalling: m_s.dynamic.fallingMs = v; break;
    case RegBatteryVoltage: m_s.batteryVoltage = v; break;
    case RegCapacity: m_s.capacityAh = v; break;
    case RegCurrentLimit: m_s.currentLimit = v; break;
    case RegVoltageLimit: m_s.voltageLimit = v; break;
    case RegPowerLimit: m_s.powerLimit = v; break;
    // Bases without a settable field, such as the measured values, are ignored.
    default: break;
    }
}

quint8 LoadModel::readCoils(quint16 start, quint16 count, QList<bool>& bits) const
{
    const SimProtection protection = reportedProtection();
    const quint8 protectionBits = protection.bits();
    bits.clear();
    // The address is counted in 32 bits so start + count cannot wrap past 0xFFFF. The first
    // unknown address fails the read with IllegalAddress, leaving bits partly filled.
    for (quint32 a = start; a < quint32(start) + count; ++a) {
        if (a == CoilRemote) bits.append(m_s.remote);
        else if (a == CoilLocalLock) bits.append(m_s.panelLocked);
        else if (a == CoilTrigger) bits.append(m_s.trigger);
        else if (a == CoilSense) bits.append(m_s.sense);
        else if (a == CoilInputOn) bits.append(m_s.inputOn);
        else if (a >= CoilProtection && a <= CoilProtectionLast)
            bits.append((protectionBits >> (a - CoilProtection)) & 1);
        else
            return ModbusException::IllegalAddress;
    }
    return 0;
}

quint8 LoadModel::writeCoil(quint16 address, bool on)
{
    switch (address) {
    case CoilRemote: m_s.remote = on; break;
    case CoilLocalLock: m_s.panelLocked = on; break;
    case CoilSense: m_s.sense = on; break;
    case CoilTrigger:
        m_s.trigger = on;
        // The coil value is stored in every mode. Each write of true in dynamic mode fires the
        // waveform trigger and refreshes so the new level applies at once.
        if (on && m_s.mode == SimMode::Dynamic) {
            m_waveform.trigger();
            refresh();
        }
        break;
    default:
        return ModbusException::IllegalAddress;
    }
    return 0;
}

quint8 LoadModel::readRegisters(quint16 start, quint16 count, QList<quint16>& words) const
{
    words.clear();
    for (quint32 a = start; a < quint32(start) + count; ++a) {
        if (a > 0xFFFF || !IsReadableRegister(quint16(a)))
            return ModbusException::IllegalAddress;
        const quint16 address = quint16(a);
        // Single-word registers carry only the low byte of the mode code or the model code.
        if (address == RegModeAndModel)
            words.append(quint16(SimModeCode(m_s.mode) & 0xFF));
        else if (address == RegReserved)
            words.append(0);
        else if (address == RegModelCode)
            words.append(quint16(m_s.modelCode & 0xFF));
        else {
            const quint16 base = FloatBase(address);
            const quint32 bits = floatBits(base).value_or(0);
            // The base address gives the high word and base + 1 the low word: 1.0f is 0x3F800000
            // and reads as 0x3F80, then 0x0000.
            words.append(address == base ? quint16(bits >> 16) : quint16(bits & 0xFFFF));
        }
    }
    return 0;
}

quint8 LoadModel::writeRegisters(quint16 start, const QList<quint16>& words)
{
    // Every address is checked before anything is written, so one bad address rejects the whole
    // frame.
    for (int i = 0; i < words.size(); ++i)
        if (quint32(start) + i > 0xFFFF || !IsWritableRegister(quint16(start + i)))
            return ModbusException::IllegalAddress;

    std::map<quint16, quint32> floats;   // new bits of every float the frame touches
    int command = -1;
    int triggerMode = -1;
    for (int i = 0; i < words.size(); ++i) {
        const quint16 address = quint16(start + i);
        const quint16 value = words[i];
        if (address == RegCommand) {
            command = value;
        } else if (address == RegDynamicTriggerMode) {
            triggerMode = value;
        } else {
            const quint16 base = FloatBase(address);
            // A float written by only one word keeps its other half, either from an earlier word
            // of the same frame or from the present value. Writing just the high word 0x4120 over
            // 1.0f gives 0x41200000, which is 10.0f.
            quint32 bits = floats.count(base) ? floats[base] : floatBits(base).value_or(0);
            bits = address == base ? ((quint32(value) << 16) | (bits & 0xFFFF)) : ((bits & 0xFFFF0000u) | value);
            floats[base] = bits;
        }
    }
    for (const auto& [base, bits] : floats) {
        const float v = std::bit_cast<float>(bits);
        // A non-finite or negative float rejects the frame with IllegalValue before any value is
        // taken.
        if (!std::isfinite(v) || v < 0)
            return ModbusException::IllegalValue;
    }
    if (triggerMode > 2 || (command >= 0 && !LoadCommand::IsKnown(command)))
        return ModbusException::IllegalValue;

    for (const auto& [base, bits] : floats)
        setFloat(base, std::bit_cast<float>(bits));
    if (triggerMode >= 0)
        m_s.dynamic.triggerMode = triggerMode;
    // The refresh runs before the command, so the command acts on the settings of this frame.
    refresh();
    if (command >= 0)
        return executeCommand(command);
    return 0;
}

quint8 LoadModel::executeCommand(int code)
{
    if (!LoadCommand::IsKnown(code))
        return ModbusException::IllegalValue;
    m_s.lastCommand = code;
    switch (code) {
    case LoadCommand::ActivateCC: m_s.mode = SimMode::CC; break;
    case LoadCommand::ActivateCV: m_s.mode = SimMode::CV; break;
    case LoadCommand::ActivateCW: m_s.mode = SimMode::CW; break;
    case LoadCommand::ActivateCR: m_s.mode = SimMode::CR; break;
    case LoadCommand::ShortCircuitOn: m_s.mode = SimMode::ShortCircuit; break;
    case LoadCommand::StartBatteryDischarge: m_s.mode = SimMode::BatteryDischarge; break;
    case LoadCommand::StartDynamic:
        m_s.mode = SimMode::Dynamic;
        // StartDynamic restarts the waveform from level A each time, even when dynamic mode is
        // already on.
        m_waveform.start(m_s.dynamic);
        break;
    case LoadCommand::ApplySettings:   // limits and sense are taken with the input off
    case LoadCommand::InputOff:
        m_s.inputOn = false;
        break;
    case LoadCommand::InputOn:
        // Switching on again re-arms the protection; a fault still present trips at once.
        m_s.protection.ov = m_s.protection.oc = m_s.protection.op = false;
        m_s.inputOn = true;
        break;
    }
    refresh();
    return 0;
}
