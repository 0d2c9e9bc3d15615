/*
 * Test-side helpers for talking to the simulator over its pseudo-terminal. PtyClient opens the
 * port raw and non-blocking, and reads through poll() against one deadline per call, so a short or
 * missing reply comes back short instead of blocking. The request builders put address, function
 * and big-endian 16-bit fields into a body, and Frame adds the CRC with the codec's AppendCrc.
 * SimLineTest starts a LoadSimulator on a manual clock and opens the client on its port path. Its
 * helpers all talk to address 1 and read a fixed reply length.
 */
#include "tests/sim/SimTestSupport.h"

#include "link/codec/FrameCodec.h"

#include <QFile>
#include <bit>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline)
{
    // Clamps to 0 once the deadline has passed, so poll returns at once; a negative timeout would
    // make poll wait with no limit.
    return int(std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
}
}

PtyClient::~PtyClient()
{
    close();
}

bool PtyClient::open(const QString& path)
{
    // Closing first means a second open() on the same client does not leak the earlier descriptor.
    close();
    // O_NOCTTY keeps the pty from becoming the test's controlling terminal. Reads are non-blocking
    // and are gated by poll.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    termios tio{};
    tcgetattr(m_fd, &tio);
    // Raw mode turns off echo and character translation, so every byte passes through unchanged.
    cfmakeraw(&tio);
    tcsetattr(m_fd, TCSANOW, &tio);
    return true;
}

void PtyClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void PtyClient::send(const QByteArray& bytes)
{
    // Fatal gtest assertions may only be used in functions returning void; a failure ends the
    // test's current function here.
    ASSERT_GE(m_fd, 0);
    ASSERT_EQ(::write(m_fd, bytes.constData(), size_t(bytes.size())), bytes.size());
}

QList<QByteArray> PtyClient::readChunks(int count, int timeoutMs)
{
    QList<QByteArray> chunks;
    int got = 0;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got < count && m_fd >= 0) {
        pollfd p{m_fd, POLLIN, 0};
        // Stops on timeout, on a poll error, or when the descriptor reports something other than
        // readable data, such as a hang-up alone.
        if (::poll(&p, 1, RemainingMs(deadline)) <= 0 || !(p.revents & POLLIN))
            break;
        char buffer[512];
        // Reads at most the bytes still missing, so the bytes of a following reply stay in the pty
        // for the next call.
        const ssize_t n = ::read(m_fd, buffer, size_t(std::min<int>(count - got, sizeof buffer)));
        if (n <= 0)
            break;
        chunks.append(QByteArray(buffer, int(n)));
        got += int(n);
    }
    return chunks;
}

QByteArray PtyClient::readExactly(int count, int timeoutMs)
{
    QByteArray all;
    for (const QByteArray& chunk : readChunks(count, timeoutMs))
        all += chunk;
    return all;
}

bool PtyClient::waitForHangUp(int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (m_fd >= 0) {
        pollfd p{m_fd, POLLIN, 0};
        const int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r <= 0)
            return false;
        // The loop reads and discards data until a hang-up or error shows.
        if (p.revents & (POLLHUP | POLLERR))
            return true;
        char buffer[64];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        // On Linux a pty whose other side has closed fails reads with EIO, which counts as a
        // hang-up too.
        if (n < 0 && errno == EIO)
            return true;
    }
    return false;
}

QByteArray Frame(QByteArray body)
{
    AppendCrc(body);
    return body;
}

namespace {
QByteArray Header(quint8 address, quint8 function, quint16 a, quint16 b)
{
    QByteArray f;
    f.append(char(address)).append(char(function));
    f.append(char(a >> 8)).append(char(a & 0xFF)).append(char(b >> 8)).append(char(b & 0xFF));
    return f;
}
}

QByteArray ReadCoils(quint8 address, quint16 start, quint16 count) { return Frame(Header(address, 0x01, start, count)); }
QByteArray ReadRegisters(quint8 address, quint16 start, quint16 count) { return Frame(Header(address, 0x03, start, count)); }
// Modbus coil writes use 0xFF00 for on and 0x0000 for off.
QByteArray WriteCoil(quint8 address, quint16 coil, bool on) { return Frame(Header(address, 0x05, coil, on ? 0xFF00 : 0)); }

QByteArray WriteRegisters(quint8 address, quint16 start, const QList<quint16>& words)
{
    QByteArray f = Header(address, 0x10, start, quint16(words.size()));
    // The byte count is two bytes per register, followed by each word high byte first.
    f.append(char(words.size() * 2));
    for (quint16 w : words)
        f.append(char(w >> 8)).append(char(w & 0xFF));
    return Frame(f);
}

QList<quint16> FloatWords(float value)
{
    // High word first, which is the word order the simulator's registers and mbpoll's -B use: 2.5f
    // gives 0x4020, 0x0000.
    const quint32 bits = std::bit_cast<quint32>(value);
    return {quint16(bits >> 16), quint16(bits & 0xFFFF)};
}

float FloatFromReply(const QByteArray& reply, int index)
{
    // A reply too short for a float yields an unlikely value, so the caller's comparison fails
    // instead of reading past the end.
    if (reply.size() < index + 4)
        return -12345.0f;
    const quint32 bits = (quint32(quint8(reply[index])) << 24) | (quint32(quint8(reply[index + 1])) << 16)
                         | (quint32(quint8(reply[index + 2])) << 8) | quint8(reply[index + 3]);
    return std::bit_cast<float>(bits);
}

bool ReplyCrcValid(const QByteArray& reply)
{
    return reply.size() >= 4 && CheckCrc(reply, int(reply.size()));
}

void SimLineTest::SetUp()
{
    sim = std::make_unique<LoadSimulator>(makeConfig());
    sim->setManualClock(true);
    QString error;
    ASSERT_TRUE(sim->start(&error)) << error.toStdString();
    ASSERT_TRUE(client.open(sim->portPath()));
}

QByteArray SimLineTest::transact(const QByteArray& request, int replyLength)
{
    client.send(request);
    return client.readExactly(replyLength);
}

QByteArray SimLineTest::writeFloat(quint16 reg, float value)
{
    return transact(WriteRegisters(1, reg, FloatWords(value)), 8);
}

QByteArray SimLineTest::command(int code)
{
    return transact(WriteRegisters(1, 0x0A00, {quint16(code)}), 8);
}

float SimLineTest::readFloat(quint16 reg)
{
    return FloatFromReply(transact(ReadRegisters(1, reg, 2), 9), 3);
}

quint16 SimLineTest::readWord(quint16 reg)
{
    const QByteArray reply = transact(ReadRegisters(1, reg, 1), 7);
    // 0xFFFF marks a reply of the wrong length. An exception reply is only 5 bytes and ends up
    // here after the read times out.
    return reply.size() == 7 ? quint16((quint8(reply[3]) << 8) | quint8(reply[4])) : 0xFFFF;
}

quint8 SimLineTest::readCoilBits(quint16 start, quint16 count)
{
    const QByteArray reply = transact(ReadCoils(1, start, count), 6);
    // 0xEE marks a missing or short reply, for example a 5-byte exception.
    return reply.size() == 6 ? quint8(reply[3]) : 0xEE;
}
