/*
 * Connects the program's message and saved-file hooks to Qt message boxes shown modally over one
 * owner window. InstallMessageBoxes registers two handlers that reach the owner through a
 * QPointer. MakeSavedFileBox builds the saved-file dialog, which its handler runs and then
 * deletes. UILanguage is read each time a saved-file box is built, not when the handlers are
 * installed.
 */
#include "console/MessageBoxes.h"

#include "app/DataStru.h"
#include "app/Messages.h"

#include <QApplication>
#include <QDir>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <memory>

void InstallMessageBoxes(QWidget* parent)
{
    // The QPointer becomes null once the owner is destroyed, so later messages get a null parent
    // and show as top-level boxes instead of touching a deleted widget.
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
            // Every question guards something that cannot be undone (deleting a result
            // table or records, switching the load's input on): Enter answers No.
            return QMessageBox::question(p, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                    == QMessageBox::Yes
                ? MessageAnswer::Yes : MessageAnswer::No;
        }
        // Reached only for a kind outside the listed enumerators: nothing is shown and the answer
        // is Ok.
        return MessageAnswer::Ok;
    });
    SetSavedFileHandler([owner](const QString& path) {
        const std::unique_ptr<QMessageBox> box = MakeSavedFileBox(owner.data(), path);
        box->exec();
    });
}

std::unique_ptr<QMessageBox> MakeSavedFileBox(QWidget* parent, const QString& path)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, QStringLiteral("Taurex"),
                                             SavedFileText(QDir::toNativeSeparators(path), UILanguage),
                                             QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("SavedFileBox"));
    QPushButton* openFolder =
        box->addButton(UILanguage == 0 ? QStringLiteral("打开文件夹") : QStringLiteral("Open folder"), QMessageBox::ActionRole);
    openFolder->setObjectName(QStringLiteral("ButtonOpenFolder"));
    // The folder is taken from the path as given and captured by value, so the button keeps
    // working after this function returns.
    const QString folder = QFileInfo(path).absolutePath();
    QObject::connect(openFolder, &QPushButton::clicked, box.get(),
                     [folder] { QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); });
    box->setDefaultButton(QMessageBox::Ok);
    // The path can be selected and copied.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box;
}
