#pragma once
// One road for every message box of the program, so that tests can answer them and
// windows never block a test. The window layer installs a handler that shows a real
// box; without a handler the message is only recorded.

#include <QString>
#include <functional>

// UnhandledError is the box of MyErrorProc: beep, caption "Error", information icon.
enum class MessageKind { Error, Warning, Information, Confirmation, UnhandledError };
enum class MessageAnswer { Ok, Yes, No };

using MessageHandler = std::function<MessageAnswer(MessageKind kind, const QString& caption, const QString& text)>;

// Installs the handler and returns the previous one.
MessageHandler SetMessageHandler(MessageHandler handler);
// Shows a message through the installed handler; Confirmation asks Yes/No.
MessageAnswer ShowMessage(MessageKind kind, const QString& text, const QString& caption = QString());
// After an export or a picture was saved: a box with the file's full path and a button
// that opens its folder. Without a handler nothing is shown (tests record the paths).
using SavedFileHandler = std::function<void(const QString& path)>;
SavedFileHandler SetSavedFileHandler(SavedFileHandler handler);
void ShowSavedFile(const QString& path);
// The box's text in the language (0 Chinese, 1 English).
QString SavedFileText(const QString& path, quint8 language);

// The application-wide handler for failures nobody caught: beep, then a box captioned
// "Error" with the message cut to 255 characters. The program goes on.
void MyErrorProc(const QString& message);
// Runs one event delivery; a failure that escapes it goes to MyErrorProc and the program
// goes on (the delivery then counts as not handled).
bool RunGuarded(const std::function<bool()>& deliver);
