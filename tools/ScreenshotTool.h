#pragma once
// What the screenshot tools share: the offscreen application, the folder named on the
// command line, and saving a window's picture into it.

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <clocale>
#include <cstdio>
#include <optional>

// Offscreen unless the caller chose a platform: must be called before the application exists.
inline void PreferOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The one argument, an existing folder; nothing (after saying why) otherwise.
inline std::optional<QDir> ScreenshotFolder(int argc, char** argv)
{
    std::setlocale(LC_NUMERIC, "C");
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return std::nullopt;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "no such folder: %s\n", argv[1]);
        return std::nullopt;
    }
    return folder;
}

// Saves the window's picture as `name` in the folder and prints its path.
inline bool SaveWindowPicture(QWidget& window, const QDir& folder, const QString& name)
{
    const QString path = folder.filePath(name);
    if (!window.grab().save(path)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}
