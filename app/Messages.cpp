/*
 * Keeps two process-wide handlers, one for message boxes and one for saved-file notices, each in a
 * function-local static that exists from its first use. Each Set function swaps in a new handler
 * and returns the old one, so a caller such as a test can put it back. ShowMessage and
 * ShowSavedFile go through whichever handler is installed and fall back to a fixed answer or to
 * doing nothing. RunGuarded turns an escaping exception into a MyErrorProc box and a false result.
 */
#include "app/Messages.h"

#include <exception>

namespace {
MessageHandler& CurrentHandler()
{
    static MessageHandler handler;
    return handler;
}
} // namespace

MessageHandler SetMessageHandler(MessageHandler handler)
{
    // Moving out leaves the stored handler empty before the new one is assigned; returning the old
    // one lets the caller reinstall it later.
    MessageHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

MessageAnswer ShowMessage(MessageKind kind, const QString& text, const QString& caption)
{
    // The handler takes the caption before the text, the reverse of ShowMessage's own parameter
    // order.
    if (CurrentHandler())
        return CurrentHandler()(kind, caption, text);
    // With no handler a confirmation counts as declined, so nothing goes ahead unasked; every
    // other kind counts as acknowledged.
    return kind == MessageKind::Confirmation ? MessageAnswer::No : MessageAnswer::Ok;
}

namespace {
SavedFileHandler& CurrentSavedFileHandler()
{
    static SavedFileHandler handler;
    return handler;
}
} // namespace

SavedFileHandler SetSavedFileHandler(SavedFileHandler handler)
{
    SavedFileHandler previous = std::move(CurrentSavedFileHandler());
    CurrentSavedFileHandler() = std::move(handler);
    return previous;
}

void ShowSavedFile(const QString& path)
{
    if (CurrentSavedFileHandler())
        CurrentSavedFileHandler()(path);
}

QString SavedFileText(const QString& path, quint8 language)
{
    return language == 0 ? QStringLiteral("文件已保存到：\n%1").arg(path) : QStringLiteral("The file was saved to:\n%1").arg(path);
}

void MyErrorProc(const QString& message)
{
    ShowMessage(MessageKind::UnhandledError, message.left(255), QStringLiteral("Error"));
}

bool RunGuarded(const std::function<bool()>& deliver)
{
    try {
        return deliver();
    } catch (const std::exception& e) {
        // what() is read as local 8-bit text; after either catch the delivery returns false below.
        MyErrorProc(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        MyErrorProc(QStringLiteral("Unknown error"));
    }
    return false;
}
