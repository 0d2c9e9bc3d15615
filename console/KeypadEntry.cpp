/*
 * Builds the keypad's typed text one key at a time and reads it back as a decimal number using the
 * current separator.
 */
#include "console/KeypadEntry.h"

#include "app/Utils.h"

KeypadEntry::KeypadEntry(QString separator)
    : separator_(std::move(separator))
{
    // An empty separator falls back to '.', so the separator key always has a character to append.
    if (separator_.isEmpty())
        separator_ = QStringLiteral(".");
}

void KeypadEntry::appendDigit(int digit)
{
    if (digit >= 0 && digit <= 9)
        text_ += QChar(u'0' + digit);
}

void KeypadEntry::appendSeparator()
{
    if (!text_.contains(separator_))
        text_ += separator_;
}

std::optional<double> KeypadEntry::value() const
{
    // An empty entry reads as 0 rather than as a failure, so a keypad cleared with ESC shows zero.
    if (text_.isEmpty())
        return 0.0;
    bool ok = false;
    const double v = ParseDecimalText(text_, separator_, &ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QString KeypadEntry::conversionError() const
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(text_);
}
