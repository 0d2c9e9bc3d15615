#pragma once
// Where an export goes: the operator picks the file in a save dialog that opens in the
// folder of the last export (kept in the parameter file, [ExportPara] LastFolder), or in
// the temporary folder before the first one. The dialog is a replaceable function, so
// that tests answer it without a window.

#include <QString>
#include <functional>

class QWidget;

// Asks for the file to write; `proposed` is the full path offered. Empty when cancelled.
using ExportFileChooser =
    std::function<QString(QWidget* parent, const QString& title, const QString& proposed, const QString& filter)>;
// Installs the chooser and returns the previous one (the default shows a save dialog).
ExportFileChooser SetExportFileChooser(ExportFileChooser chooser);

// The folder the dialog opens in: the remembered one while it exists, else the temporary
// folder (with its trailing separator removed).
QString ExportStartFolder();
// Remembers the folder of a written export in the parameter file.
void RememberExportFolder(const QString& filePath);

// Asks for the export file: fileName (such as "Load_AutoTest.xlsx") offered in the start
// folder, the extension added when the operator typed none. Empty when cancelled.
QString ChooseExportFile(QWidget* parent, const QString& fileName, quint8 language);
