// CRC-16 and float byte order of the frames.
#include "link/codec/FrameCodec.h"

#include <gtest/gtest.h>

namespace {

// Each int is truncated to a char and appended in order.
QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Crc16 returns the CRC as the number 0x2D46. GetCRC and AppendCrc put it on the wire low byte
// first (0x46), then high byte (0x2D).
TEST(FrameCodec, CrcOfReadingRequestGoesLowByteFirst)
{
    const QByteArray request = Bytes({0x01, 0x03, 0x0B, 0x00, 0x00, 0x04});
    EXPECT_EQ(Crc16(request, int(request.size())), 0x2D46);

    uint8_t lo = 0, hi = 0;
    GetCRC(reinterpret_cast<const uint8_t*>(request.constData()), int(request.size()), lo, hi);
    EXPECT_EQ(lo, 0x46);
    EXPECT_EQ(hi, 0x2D);

    QByteArray frame = request;
    AppendCrc(frame);
    EXPECT_EQ(frame, Bytes({0x01, 0x03, 0x0B, 0x00, 0x00, 0x04, 0x46, 0x2D}));
}

// Over zero bytes the CRC keeps its start value, 0xFF in both bytes. A null pointer with length 0
// is accepted.
TEST(FrameCodec, CrcOverNothingIsTheInitialValue)
{
    uint8_t lo = 0, hi = 0;
    GetCRC(nullptr, 0, lo, hi);
    EXPECT_EQ(lo, 0xFF);
    EXPECT_EQ(hi, 0xFF);
}

// All 64 single-bit flips over the 8-byte frame, the two CRC bytes included, must fail the check.
// Each flip is made on a copy, and the last check confirms the original frame is untouched.
TEST(FrameCodec, CheckCrcRejectsEverySingleBitFlip)
{
    const QByteArray frame = Bytes({0x01, 0x03, 0x0B, 0x00, 0x00, 0x04, 0x46, 0x2D});
    ASSERT_TRUE(CheckCrc(frame, 8));
    for (int byte = 0; byte < frame.size(); ++byte) {
        for (int bit = 0; bit < 8; ++bit) {
            QByteArray flipped = frame;
            flipped[byte] = char(quint8(flipped[byte]) ^ (1 << bit));
            EXPECT_FALSE(CheckCrc(flipped, 8)) << "byte " << byte << " bit " << bit;
        }
    }
    EXPECT_EQ(frame, Bytes({0x01, 0x03, 0x0B, 0x00, 0x00, 0x04, 0x46, 0x2D})) << "the frame is not changed";
}

// A length of 9 runs past the buffer and a length of 1 is too short to hold a CRC, so both give
// false. Bytes beyond Length are ignored.
TEST(FrameCodec, CheckCrcRefusesLengthsItCannotCheck)
{
    const QByteArray frame = Bytes({0x01, 0x03, 0x0B, 0x00, 0x00, 0x04, 0x46, 0x2D});
    EXPECT_FALSE(CheckCrc(frame, 9)) << "longer than the buffer";
    EXPECT_FALSE(CheckCrc(frame, 1));
    EXPECT_TRUE(CheckCrc(frame + Bytes({0x55}), 8)) << "only the first Length bytes count";
}

// Each value becomes an IEEE 754 single in big-endian order, with B1 as the most significant byte,
// and converts back to the same float. For example, 12.5 is 41 48 00 00.
TEST(FrameCodec, FloatsTravelBigEndian)
{
    struct Case { double value; std::array<uint8_t, 4> bytes; };
    const Case cases[] = {
        {1.0, {0x3F, 0x80, 0x00, 0x00}},
        {10.0, {0x41, 0x20, 0x00, 0x00}},
        {12.5, {0x41, 0x48, 0x00, 0x00}},
        {-1.0, {0xBF, 0x80, 0x00, 0x00}},
        {0.0, {0x00, 0x00, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        const FloatBytes b = ConvSingleToByte(c.value);
        EXPECT_EQ((std::array<uint8_t, 4>{b.B1, b.B2, b.B3, b.B4}), c.bytes) << c.value;
        EXPECT_EQ(ConvByteToSingle(c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]), float(c.value)) << c.value;
    }
}

// The all-0xFF pattern is a NaN, but ConvByteToSingle maps it to 0.0f.
TEST(FrameCodec, AllOnesPatternReadsAsZeroNotNan)
{
    EXPECT_EQ(ConvByteToSingle(0xFF, 0xFF, 0xFF, 0xFF), 0.0f);
    // Any other NaN pattern is passed on as it is.
    EXPECT_TRUE(std::isnan(ConvByteToSingle(0x7F, 0xC0, 0x00, 0x00)));
}

} // namespace
