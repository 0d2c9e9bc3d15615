#pragma once
// The text typed on the console's numeric keypad. Digits append, ESC empties, the
// decimal key appends the system's separator once. The value is the text read as a
// decimal number with that separator; a text that is no number (the separator alone)
// has no value.

#include <QString>
#include <optional>

class KeypadEntry {
public:
    explicit KeypadEntry(QString separator = QStringLiteral("."));

    void setSeparator(const QString& separator) { separator_ = separator; }
    QString separator() const { return separator_; }

    void appendDigit(int digit);
    // Appends the separator unless the entry already holds one.
    void appendSeparator();
    void clear() { text_.clear(); }

    QString text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }

    // 0 for an empty entry; nothing when the text does not convert.
    std::optional<double> value() const;
    // The message shown when the text does not convert.
    QString conversionError() const;

private:
    QString separator_;
    QString text_;
};
