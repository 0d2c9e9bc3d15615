/*
 * Converts the simulator's value types to and from their register and coil encodings: mode codes,
 * the protection-flag byte, and floats stored as two 16-bit registers.
 */
#include "sim/SimTypes.h"

#include <bit>

int SimModeCode(SimMode mode)
{
    switch (mode) {
    case SimMode::CV: return 2;
    case SimMode::CW: return 3;
    case SimMode::CR: return 4;
    case SimMode::ShortCircuit: return 26;
    case SimMode::CC: case SimMode::Dynamic: case SimMode::BatteryDischarge: return 1;
    }
    return 1;
}

quint8 SimProtection::bits() const
{
    return quint8((oc ? 1 : 0) | (ov ? 2 : 0) | (op ? 4 : 0) | (ot ? 8 : 0) | (rv ? 16 : 0) | (unreg ? 32 : 0));
}

SimProtection SimProtection::fromBits(quint8 b)
{
    return {bool(b & 1), bool(b & 2), bool(b & 4), bool(b & 8), bool(b & 16), bool(b & 32)};
}

float SimRequest::floatAt(int offset) const
{
    if (offset < 0 || offset + 1 >= values.size())
        return 0.0f;
    // The high word comes first, so values {0x4120, 0x0000} give 10.0f; a missing second word
    // yields 0.
    return std::bit_cast<float>((quint32(values[offset]) << 16) | values[offset + 1]);
}
