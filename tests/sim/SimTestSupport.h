#pragma once
// Test side of the simulated load's line: a client that opens the pseudo-terminal as the
// program's serial port would and exchanges raw bytes, request builders, and a fixture
// with a running simulator on a manual clock.

#include "sim/LoadSimulator.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <gtest/gtest.h>

class PtyClient {
public:
    PtyClient() = default;
    ~PtyClient();
    bool open(const QString& path);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    void send(const QByteArray& bytes);
    // Reads until `count` bytes came or timeoutMs passed; returns what came.
    QByteArray readExactly(int count, int timeoutMs = 3000);
    // Reads until `count` bytes came, keeping each read's bytes apart.
    QList<QByteArray> readChunks(int count, int timeoutMs = 3000);
    // True when the line reports a hang-up or error (the pty went away).
    bool waitForHangUp(int timeoutMs);

private:
    int m_fd = -1;
};

// Builders of request frames (CRC appended).
QByteArray Frame(QByteArray body);
QByteArray ReadCoils(quint8 address, quint16 start, quint16 count);
QByteArray ReadRegisters(quint8 address, quint16 start, quint16 count);
QByteArray WriteCoil(quint8 address, quint16 coil, bool on);
QByteArray WriteRegisters(quint8 address, quint16 start, const QList<quint16>& words);
QList<quint16> FloatWords(float value);
float FloatFromReply(const QByteArray& reply, int index);   // big-endian float at byte index
bool ReplyCrcValid(const QByteArray& reply);

// A started simulator (address 1, manual clock) and a client on its pty.
class SimLineTest : public ::testing::Test {
protected:
    void SetUp() override;
    virtual SimConfig makeConfig() const { return SimConfig(); }

    // Sends a request and reads a reply of the given length.
    QByteArray transact(const QByteArray& request, int replyLength);
    // Writes a float register pair (0x10) and returns the reply.
    QByteArray writeFloat(quint16 reg, float value);
    QByteArray command(int code);
    float readFloat(quint16 reg);
    quint16 readWord(quint16 reg);
    quint8 readCoilBits(quint16 start, quint16 count);

    std::unique_ptr<LoadSimulator> sim;
    PtyClient client;
};
