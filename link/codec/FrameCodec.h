#pragma once
// Byte-level rules of the Modbus-RTU frames exchanged with the load: the CRC-16 that
// closes each frame and the big-endian single-precision floats that carry values.

#include <QByteArray>
#include <cstdint>
#include <initializer_list>

// CRC-16/Modbus over the first `count` bytes of `data` (low byte goes first on the wire).
void GetCRC(const uint8_t* data, int count, uint8_t& crcLo, uint8_t& crcHi);
uint16_t Crc16(const QByteArray& data, int count);
// True when the last two of the first `length` bytes are the CRC of the bytes before them.
bool CheckCrc(const QByteArray& frame, int length);
// Appends the CRC of `frame` to it (low byte first).
void AppendCrc(QByteArray& frame);
// The bytes given (each 0 … 255), then their CRC.
QByteArray FrameWithCrc(std::initializer_list<int> bytes);

struct FloatBytes { uint8_t B1, B2, B3, B4; };  // B1 most significant
FloatBytes ConvSingleToByte(double value);
// Big-endian bytes to a float; the pattern FF FF FF FF gives 0 instead of a NaN.
float ConvByteToSingle(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t b4);
// Reads the float at byte index i of a frame.
float FloatAt(const QByteArray& frame, int i);
// Appends the four big-endian bytes of a float.
void AppendFloat(QByteArray& frame, double value);
