/*
 * Gives a button a context menu that is rebuilt on each right-click from what the files callback
 * returns at that moment. Each path becomes one entry labelled by its file name, with the
 * native-separator path as its tooltip, and choosing an entry calls open with that path.
 */
#include "ui/RecentFilesMenu.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>

void AttachRecentFilesMenu(QPushButton* button, std::function<QStringList()> files,
                           std::function<void(const QString& path)> open)
{
    button->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(button, &QWidget::customContextMenuRequested, button,
                     [button, files = std::move(files), open = std::move(open)](const QPoint& pos) {
        auto* menu = new QMenu(button);
        menu->setObjectName(button->objectName() + QStringLiteral("RecentFiles"));
        // A new menu is made for every request, so deleting it when it closes keeps repeated
        // right-clicks from piling up menus under the button.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setToolTipsVisible(true);
        const QStringList paths = files();
        for (const QString& path : paths) {
            QAction* action = menu->addAction(QFileInfo(path).fileName());
            action->setToolTip(QDir::toNativeSeparators(path));
            QObject::connect(action, &QAction::triggered, button, [open, path] { open(path); });
        }
        if (paths.isEmpty())
            menu->addAction(QCoreApplication::translate("RecentFilesMenu", "No recent files"))->setEnabled(false);
        menu->popup(button->mapToGlobal(pos));
    });
}
