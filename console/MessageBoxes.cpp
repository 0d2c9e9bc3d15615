#include "console/MessageBoxes.h"

#include "app/DataStru.h"
#include "app/Messages.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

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
            // Every question guards something that cannot be undone (deleting a result
            // table or records, switching the load's input on): Enter answers No.
            return QMessageBox::question(p, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
                    == QMessageBox::Yes
                ? MessageAnswer::Yes : MessageAnswer::No;
        }
        return MessageAnswer::Ok;
    });
}
