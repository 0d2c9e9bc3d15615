/*
 * Gives each error code its standard text and keeps one client's errors in a bounded first-in,
 * first-out queue that the error queries drain. Push adds at the back, and each read form (Next,
 * All, NextCode, AllCodes) removes from the front, so reading an entry in either form consumes it.
 */
#include "remote/ScpiErrors.h"

#include <QStringList>

QString ScpiError::Text(int code)
{
    switch (code) {
    case None: return QStringLiteral("No error");
    case Command: return QStringLiteral("Command error");
    case Syntax: return QStringLiteral("Syntax error");
    case DataType: return QStringLiteral("Data type error");
    case ParameterNotAllowed: return QStringLiteral("Parameter not allowed");
    case MissingParameter: return QStringLiteral("Missing parameter");
    case UndefinedHeader: return QStringLiteral("Undefined header");
    case InvalidSuffix: return QStringLiteral("Invalid suffix");
    case Execution: return QStringLiteral("Execution error");
    case DataOutOfRange: return QStringLiteral("Data out of range");
    case IllegalParameterValue: return QStringLiteral("Illegal parameter value");
    case MassStorage: return QStringLiteral("Mass storage error");
    case FileNameNotFound: return QStringLiteral("File name not found");
    case FileNameError: return QStringLiteral("File name error");
    case SelfTestFailed: return QStringLiteral("Self-test failed");
    case QueueOverflow: return QStringLiteral("Queue overflow");
    case QueryInterrupted: return QStringLiteral("Query INTERRUPTED");
    default: return QStringLiteral("Error");
    }
}

// At Capacity the queue does not grow: with 20 entries held, a 21st push overwrites the 20th with
// -350 and drops the new detail, and further pushes overwrite that -350 again.
void ErrorQueue::Push(int code, const QString& detail)
{
    if (int(entries_.size()) >= Capacity) {
        entries_.back() = {ScpiError::QueueOverflow, QString()};
        return;
    }
    entries_.push_back({code, detail});
}

QString ErrorQueue::Next()
{
    if (entries_.empty())
        return QStringLiteral("0,\"No error\"");
    const Entry entry = entries_.front();
    entries_.pop_front();
    QString text = ScpiError::Text(entry.code);
    if (!entry.detail.isEmpty())
        text += QLatin1Char(';') + entry.detail;
    // A double quote inside the text is doubled, as in any quoted string of the language.
    text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    // The code goes first, unquoted, then the text with its detail in quotes: code -200 with
    // detail a"b gives -200,"Execution error;a""b".
    return QStringLiteral("%1,\"%2\"").arg(entry.code).arg(text);
}

QString ErrorQueue::All()
{
    if (entries_.empty())
        return Next();
    QStringList all;
    while (!entries_.empty())
        all << Next();
    // Each entry is already a code and quoted text, so the joined reply alternates them:
    // -113,"Undefined header",-222,"Data out of range".
    return all.join(QLatin1Char(','));
}

int ErrorQueue::NextCode()
{
    if (entries_.empty())
        return ScpiError::None;
    const int code = entries_.front().code;
    entries_.pop_front();
    return code;
}

QString ErrorQueue::AllCodes()
{
    if (entries_.empty())
        return QStringLiteral("0");
    QStringList codes;
    while (!entries_.empty())
        codes << QString::number(NextCode());
    return codes.join(QLatin1Char(','));
}
