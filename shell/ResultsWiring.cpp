/*
 * Adds one query button per result kind to a row of the main window. Each button opens
 * ResultQueryForm modally for its kind. The captions stay untranslated source strings and are
 * translated again whenever the language changes.
 */
#include "shell/ResultsWiring.h"

#include "results/ResultQueryForm.h"
#include "shell/MainForm_unit.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>

namespace {
// A top-row button whose caption follows the installed translation.
class ResultsEntryButton : public QPushButton {
public:
    // `caption_` holds the untranslated source, so the text can be looked up again later. It
    // points at a literal that lives for the whole program.
    ResultsEntryButton(const char* caption, QWidget* parent) : QPushButton(parent), caption_(caption) { Retranslate(); }

protected:
    void changeEvent(QEvent* event) override
    {
        // Qt sends LanguageChange to widgets when a translator is installed or removed, so the
        // caption follows without any call from the window.
        if (event->type() == QEvent::LanguageChange)
            Retranslate();
        QPushButton::changeEvent(event);
    }

private:
    void Retranslate()
    {
        setText(QCoreApplication::translate("ResultsEntry", caption_));
        setAccessibleName(text());
    }
    const char* caption_;
};
} // namespace

QList<QWidget*> AddResultQueryButtons(TMainForm& form, QBoxLayout& row)
{
    QList<QWidget*> buttons;
    struct Entry { const char* name; const char* caption; ResultKind kind; };
    const Entry entries[] = {
        {"ButtonResultsQueryTest", QT_TRANSLATE_NOOP("ResultsEntry", "Query and Report"), ResultKind::AutoTest},
        {"ButtonResultsQueryBattery", QT_TRANSLATE_NOOP("ResultsEntry", "Battery Test Query and Report"), ResultKind::Battery},
    };
    for (const Entry& e : entries) {
        auto* button = new ResultsEntryButton(e.caption, row.parentWidget());
        button->setObjectName(QString::fromLatin1(e.name));
        button->setFocusPolicy(Qt::StrongFocus);
        button->setMinimumHeight(34);   // as the other buttons of the row
        button->setCursor(Qt::PointingHandCursor);
        row.addWidget(button);
        buttons << button;
        // `kind` is copied out of the loop entry so the lambda holds a value rather than a
        // reference to `e`. Passing `&form` as the context ends the connection if the form is
        // destroyed first.
        const ResultKind kind = e.kind;
        QObject::connect(button, &QPushButton::clicked, &form, [&form, kind] {
            ResultQueryForm::ShowModal(kind, form.ProgramFolder(), &form);
        });
    }
    return buttons;
}
