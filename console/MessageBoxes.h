#pragma once
class QWidget;
// Installs the handlers that show real message boxes over `parent`: messages and the
// saved-file box with its "Open folder" button.
void InstallMessageBoxes(QWidget* parent);
