#include "console/MessageBoxes.h"

#include "app/DataStru.h"
#include "app/Messages.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

void InstallMessageBoxes(QWidget* parent)
{
    QPointer<QWidget> owner(parent);
    SetMessageHandler([owner](MessageKind kind, const QString& caption, const QString& text) {
        QWidget* p = owner.data();
        const QString title = caption.isEmpty() ? QStringLiteral("Taurex") : caption;
        switch (kind) {
        case MessageKind::UnhandledError:
            QApplication::beep();
            QMessageBox::information(p, title, text);
            return MessageAnswer::Ok;
        case MessageKind::Error:
            QMessageBox::critical(p, title, text);
            return MessageAnswer::Ok;
        case MessageKind::Warning:
            QMessageBox::warning(p, title, text);
            return MessageAnswer::Ok;
        case MessageKind::Information:
            QMessageBox::information(p, title, text);
            return MessageAnswer::Ok;
        case MessageKind::Confirmation:
            return QMessageBox::question(p, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes
                ? MessageAnswer::Yes : MessageAnswer::No;
        }
        return MessageAnswer::Ok;
    });
    SetSavedFileHandler([owner](const QString& path) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("Taurex"), SavedFileText(path, UILanguage),
                        QMessageBox::Ok, owner.data());
        box.setObjectName(QStringLiteral("SavedFileBox"));
        QPushButton* openFolder =
            box.addButton(UILanguage == 0 ? QStringLiteral("打开文件夹") : QStringLiteral("Open folder"),
                          QMessageBox::ActionRole);
        openFolder->setObjectName(QStringLiteral("ButtonOpenFolder"));
        box.setDefaultButton(QMessageBox::Ok);
        // The path can be selected and copied.
        box.setTextInteractionFlags(Qt::TextSelectableByMouse);
        box.exec();
        if (box.clickedButton() == openFolder)
            QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    });
}
