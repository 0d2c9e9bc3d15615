#pragma once
// A right-click menu on a button that opens files: the recent files (newest first, by
// name, the whole path as the tip); picking one opens it. The button's own click keeps
// opening the file dialog.

#include <QStringList>
#include <functional>

class QPushButton;

void AttachRecentFilesMenu(QPushButton* button, std::function<QStringList()> files,
                           std::function<void(const QString& path)> open);
