#pragma once
#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

// Installs the handlers that show real message boxes over `parent`: messages and the
// saved-file box with its "Open folder" button.
void InstallMessageBoxes(QWidget* parent);
// The box shown after a file was saved: its full path (selectable) and "Open folder",
// which opens the file's folder in the desktop's file manager, in the current language.
std::unique_ptr<QMessageBox> MakeSavedFileBox(QWidget* parent, const QString& path);
