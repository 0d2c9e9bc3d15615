#pragma once
class QWidget;
// Installs the message handler that shows real message boxes over `parent`.
void InstallMessageBoxes(QWidget* parent);
