#pragma once
// Small controls shared by the quick-function panels and dialogs.

#include <QPushButton>

class QDoubleSpinBox;
class QLabel;

// A push button that holds a stored setting: a left click uses the setting, a right
// press (or the context-menu key, for keyboard use) asks to edit it. Its tooltip says so,
// in the interface language.
class SettingButton : public QPushButton {
    Q_OBJECT
public:
    explicit SettingButton(QWidget* parent = nullptr);

signals:
    void editRequested();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
};

// The program's number field (ui/NumberField.h) that reports a typed value only once the
// typing is finished, not at every key.
QDoubleSpinBox* MakeQuickNumberField(const QString& name, int decimals, double minimum, double maximum,
                                     QWidget* parent);
// A label with an object name.
QLabel* MakeNamedLabel(const QString& name, QWidget* parent);
// Makes a small dialog wide enough for its whole title beside the title bar's buttons
// (a narrow one showed "Transition Se…"). Called again after the title changes.
void KeepWindowTitleWhole(QWidget& dialog);
