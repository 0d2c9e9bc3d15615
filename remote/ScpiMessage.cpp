#include "remote/ScpiMessage.h"

#include "remote/ScpiErrors.h"

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r');
}

bool IsMnemonicStart(QChar c)
{
    return c.isLetter() && c.unicode() < 128;
}

bool IsMnemonicChar(QChar c)
{
    return (c.isLetterOrNumber() || c == QLatin1Char('_')) && c.unicode() < 128;
}

// Splits `text` at `separator` outside quoted strings. False when a quote is not closed.
bool SplitOutsideQuotes(const QString& text, QChar separator, QStringList* parts)
{
    QString current;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!quote.isNull()) {
            current += c;
            if (c == quote) {
                // A doubled quote stays inside the string.
                if (i + 1 < text.size() && text[i + 1] == quote) {
                    current += text[++i];
                    continue;
                }
                quote = QChar();
            }
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == separator) {
            parts->append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    parts->append(current);
    return quote.isNull();
}

// Reads the header at the start of `unit` into `command`; returns where the
// parameters begin, or -1 for a header the grammar does not allow.
qsizetype ParseHeader(const QString& unit, ScpiCommand* command)
{
    qsizetype i = 0;
    const qsizetype n = unit.size();
    if (i < n && unit[i] == QLatin1Char('*')) {
        command->common = true;
        ++i;
        const qsizetype start = i;
        while (i < n && IsMnemonicStart(unit[i]))
            ++i;
        if (i == start)
            return -1;
        command->nodes << QLatin1Char('*') + unit.mid(start, i - start);
    } else {
        if (i < n && unit[i] == QLatin1Char(':')) {
            command->absolute = true;
            ++i;
        }
        for (;;) {
            if (i >= n || !IsMnemonicStart(unit[i]))
                return -1;
            const qsizetype start = i;
            while (i < n && IsMnemonicChar(unit[i]))
                ++i;
            command->nodes << unit.mid(start, i - start);
            if (i < n && unit[i] == QLatin1Char(':')) {
                ++i;
                continue;
            }
            break;
        }
    }
    if (i < n && unit[i] == QLatin1Char('?')) {
        command->query = true;
        ++i;
    }
    // The header ends at white space or at the end.
    if (i < n && !IsBlank(unit[i]))
        return -1;
    return i;
}

ScpiCommand ParseUnit(const QString& unit)
{
    ScpiCommand command;
    const QString trimmed = unit.trimmed();
    const qsizetype end = ParseHeader(trimmed, &command);
    if (end < 0) {
        command.error = ScpiError::Syntax;
        return command;
    }
    const QString rest = trimmed.mid(end).trimmed();
    if (rest.isEmpty())
        return command;
    QStringList parameters;
    if (!SplitOutsideQuotes(rest, QLatin1Char(','), &parameters)) {
        command.error = ScpiError::Syntax;
        return command;
    }
    for (QString& parameter : parameters) {
        parameter = parameter.trimmed();
        if (parameter.isEmpty()) {
            command.error = ScpiError::Syntax;
            return command;
        }
    }
    command.parameters = parameters;
    return command;
}

} // namespace

QList<ScpiCommand> SplitScpiMessage(const QString& message)
{
    QList<ScpiCommand> commands;
    QStringList units;
    if (!SplitOutsideQuotes(message, QLatin1Char(';'), &units)) {
        ScpiCommand broken;
        broken.error = ScpiError::Syntax;
        return {broken};
    }
    // A message of blanks holds no command.
    if (units.size() == 1 && units.front().trimmed().isEmpty())
        return commands;
    // One `;` at the end closes the last command; it is no empty command of its own.
    if (units.back().trimmed().isEmpty())
        units.removeLast();
    for (const QString& unit : units) {
        if (unit.trimmed().isEmpty()) {
            ScpiCommand empty;
            empty.error = ScpiError::Syntax;
            commands << empty;
            continue;
        }
        commands << ParseUnit(unit);
    }
    return commands;
}

bool UnquoteScpiString(const QString& parameter, QString* text)
{
    if (parameter.size() < 2)
        return false;
    const QChar quote = parameter.front();
    if ((quote != QLatin1Char('"') && quote != QLatin1Char('\'')) || parameter.back() != quote)
        return false;
    QString inner = parameter.mid(1, parameter.size() - 2);
    const QString doubled(2, quote);
    // A quote that is not doubled would end the string early: two strings run together.
    QString rest = inner;
    rest.replace(doubled, QString());
    if (rest.contains(quote))
        return false;
    inner.replace(doubled, QString(quote));
    *text = inner;
    return true;
}
