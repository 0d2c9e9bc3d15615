#pragma once
// Helpers of the link tests: frames with their CRC, a clean shared state with a temporary
// parameter file, and a recorder for message boxes.

#include "app/DataStru.h"
#include "app/Messages.h"
#include "link/codec/FrameCodec.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <initializer_list>

namespace linktest {

inline QByteArray Raw(std::initializer_list<int> bytes)
{
    QByteArray frame;
    for (int b : bytes)
        frame.append(char(b));
    return frame;
}

// A read-registers reply carrying these floats (address 1).
inline QByteArray FloatsReply(std::initializer_list<double> values)
{
    QByteArray frame;
    frame.append(char(0x01)).append(char(0x03)).append(char(values.size() * 4));
    for (double v : values)
        AppendFloat(frame, v);
    AppendCrc(frame);
    return frame;
}

// A read-coils reply with one data byte (address 1).
inline QByteArray CoilsReply(quint8 bits)
{
    return FrameWithCrc({0x01, 0x01, 0x01, bits});
}

// A mode-and-model reply: mode code in byte 4, model code in byte 8.
inline QByteArray ModeModelReply(quint8 modeCode, quint8 modelCode)
{
    return FrameWithCrc({0x01, 0x03, 0x06, 0x00, modeCode, 0x00, 0x00, 0x00, modelCode});
}

// Shared state put back, parameter file in a fresh temporary folder, message boxes
// recorded instead of shown.
class LinkFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ASSERT_TRUE(m_dir.isValid());
        IniPath = m_dir.filePath(QStringLiteral("syscfg.ini"));
        m_previousHandler = SetMessageHandler([this](MessageKind kind, const QString& caption, const QString& text) {
            m_messages << text;
            m_captions << caption;
            m_messageKinds << kind;
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageHandler(m_previousHandler);
        ResetSharedState();
    }

    QTemporaryDir m_dir;
    QStringList m_messages;
    QStringList m_captions;
    QList<MessageKind> m_messageKinds;

private:
    MessageHandler m_previousHandler;
};

} // namespace linktest
