#include "app/Messages.h"

namespace {
MessageHandler& CurrentHandler()
{
    static MessageHandler handler;
    return handler;
}
} // namespace

MessageHandler SetMessageHandler(MessageHandler handler)
{
    MessageHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

MessageAnswer ShowMessage(MessageKind kind, const QString& text, const QString& caption)
{
    if (CurrentHandler())
        return CurrentHandler()(kind, caption, text);
    return kind == MessageKind::Confirmation ? MessageAnswer::No : MessageAnswer::Ok;
}

void MyErrorProc(const QString& message)
{
    ShowMessage(MessageKind::UnhandledError, message.left(255), QStringLiteral("Error"));
}
