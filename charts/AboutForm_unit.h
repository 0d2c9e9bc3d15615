#pragma once
// The About box: the program's name and version over scrolling text about its
// functions, in the interface language. Opened by a right click on the main window's
// help button; modal, fixed size, destroyed when closed.

#include <QDialog>

class ScrollingTextView;

// The version of this build as "major.minor.patch", empty for a build without one.
QString ProgramFileVersion();
// "%d.%d" of the file version's major and minor numbers (2.5.0.0 gives "2.5"); empty
// when there is no version.
QString AboutVersionText(const QString& fileVersion);

class TAboutForm : public QDialog {
    Q_OBJECT
public:
    static constexpr int ClientWidth = 254;
    static constexpr int ClientHeight = 348;

    explicit TAboutForm(QWidget* owner, const QString& fileVersion = ProgramFileVersion());

    // Creates the box over `owner`, shows it modally and destroys it.
    static void Execute(QWidget* owner);

    void ChangeLanguage(quint8 language);
    ScrollingTextView* View() const { return view_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ScrollingTextView* view_ = nullptr;
};
