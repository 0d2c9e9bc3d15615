#pragma once
// Splits one message (a line a client sent, without its line end) into commands: `;`
// separates them, a header is a `*` common command or `:`-separated mnemonics with `?`
// for a query, parameters follow after white space, separated by commas, with quoted
// strings ('…' or "…", the quote doubled inside). Pure text work: nothing is looked up
// or executed here.

#include <QList>
#include <QString>
#include <QStringList>

struct ScpiCommand {
    QStringList nodes;        // mnemonics as sent, for a common command the one "*IDN"
    bool common = false;      // *IDN?, *RST, …
    bool absolute = false;    // the header began with ':' (starts at the root)
    bool query = false;
    QStringList parameters;   // trimmed; quoted strings keep their quotes
    int error = 0;            // a syntax error found in this command (then nothing else counts)
};

// The commands of `message` in order. A message of blanks gives none; a `;` at the end
// is allowed; an empty command between two `;` is a syntax error entry.
QList<ScpiCommand> SplitScpiMessage(const QString& message);

// The text of a quoted-string parameter without its quotes and with doubled quotes
// made single; false when `parameter` is not one quoted string.
bool UnquoteScpiString(const QString& parameter, QString* text);
