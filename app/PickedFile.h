#pragma once
// Checks on a file the operator picked to open, made before anything is read or
// replaced: only a regular file is opened (a named pipe would block the window until
// some writer appears, a folder or a device is no document), and a file that cannot be
// read is named with the reason, so that the caller can leave everything as it is and
// tell the operator why.

#include <QString>

enum class PickedFileProblem { None, Missing, NotRegularFile, TooLarge, Unreadable };

// What keeps the file from being read; None when it is a regular file of at most
// maxBytes that this user may read. Looks at the file's entry only: never opens it.
PickedFileProblem CheckPickedFile(const QString& path, qint64 maxBytes);

// The reason in words, in the language (0 Chinese, 1 English), with the file name.
QString PickedFileProblemText(PickedFileProblem problem, const QString& path, quint8 language);
