#pragma once
// The user manual shipped beside the program: manual/en/ and manual/zh/ (HTML pages built
// from docs/manual), opened in the desktop's browser. The opener can be replaced so that
// a test sees the address instead of a browser starting.

#include <QString>
#include <QUrl>
#include <functional>

// The manual's first page for the interface language (0 Chinese, otherwise English),
// under the program folder.
QString ManualIndexPath(const QString& programFolder, quint8 language);

using ManualOpener = std::function<bool(const QUrl& url)>;
// Installs the opener (an empty one restores the desktop's) and returns the previous one.
ManualOpener SetManualOpener(ManualOpener opener);
// Opens the page through the installed opener; false when nothing could open it.
bool OpenManualPage(const QUrl& url);
