/*
 * Computes and checks the CRC-16 that closes each frame, and converts values between doubles and
 * the four big-endian bytes of an IEEE single. Request builders close frames with AppendCrc and
 * pack values with AppendFloat. The reply side tests frames with CheckCrc and reads values with
 * FloatAt.
 */
#include "link/codec/FrameCodec.h"

#include <cstring>

void GetCRC(const uint8_t* data, int count, uint8_t& crcLo, uint8_t& crcHi)
{
    // Reflected CRC-16: it starts at 0xFFFF, and each bit shifted out of the low end that is 1
    // applies 0xA001. With a count of 0 the result stays FF FF.
    uint16_t crc = 0xFFFF;
    for (int i = 0; i < count; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    crcLo = static_cast<uint8_t>(crc & 0xFF);
    crcHi = static_cast<uint8_t>(crc >> 8);
}

uint16_t Crc16(const QByteArray& data, int count)
{
    uint8_t lo = 0, hi = 0;
    GetCRC(reinterpret_cast<const uint8_t*>(data.constData()), count, lo, hi);
    return static_cast<uint16_t>(lo | (hi << 8));
}

bool CheckCrc(const QByteArray& frame, int length)
{
    // A length below 2 leaves no room for a CRC, and a length past the buffer would read beyond
    // it, so both give false.
    if (length < 2 || length > frame.size())
        return false;
    const QByteArray copy = frame.left(length);
    uint8_t lo = 0, hi = 0;
    GetCRC(reinterpret_cast<const uint8_t*>(copy.constData()), length - 2, lo, hi);
    return static_cast<uint8_t>(copy[length - 2]) == lo && static_cast<uint8_t>(copy[length - 1]) == hi;
}

void AppendCrc(QByteArray& frame)
{
    // The CRC covers the whole frame as it stands, and it is appended low byte first, which is
    // where CheckCrc looks for it.
    const uint16_t crc = Crc16(frame, frame.size());
    frame.append(static_cast<char>(crc & 0xFF));
    frame.append(static_cast<char>(crc >> 8));
}

QByteArray FrameWithCrc(std::initializer_list<int> bytes)
{
    QByteArray frame;
    frame.reserve(int(bytes.size()) + 2);
    for (int b : bytes)
        frame.append(static_cast<char>(b));
    AppendCrc(frame);
    return frame;
}

FloatBytes ConvSingleToByte(double value)
{
    // The value is narrowed to a float first, so anything finer than single precision is lost: 0.1
    // goes out as the nearest float.
    const float f = static_cast<float>(value);
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return {static_cast<uint8_t>(bits >> 24), static_cast<uint8_t>(bits >> 16),
            static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
}

float ConvByteToSingle(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4)
{
    if (b1 == 0xFF && b2 == 0xFF && b3 == 0xFF && b4 == 0xFF)
        return 0.0f;
    const uint32_t bits = (uint32_t(b1) << 24) | (uint32_t(b2) << 16) | (uint32_t(b3) << 8) | uint32_t(b4);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

float FloatAt(const QByteArray& frame, int i)
{
    // Precondition: the frame holds bytes i through i + 3. Nothing here checks it.
    return ConvByteToSingle(uint8_t(frame[i]), uint8_t(frame[i + 1]), uint8_t(frame[i + 2]), uint8_t(frame[i + 3]));
}

void AppendFloat(QByteArray& frame, double value)
{
    const FloatBytes b = ConvSingleToByte(value);
    frame.append(char(b.B1)).append(char(b.B2)).append(char(b.B3)).append(char(b.B4));
}
