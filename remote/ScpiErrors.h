#pragma once
// The error codes a remote client can read back (SYST:ERR?) and each client's error
// queue. Codes and texts are the instrument-language standard's, so client libraries
// and test executives recognise them.

#include <QString>
#include <deque>

namespace ScpiError {
constexpr int None = 0;
constexpr int Command = -100;            // a command error without a more exact code
constexpr int Syntax = -102;             // a character or form the grammar does not allow
constexpr int DataType = -104;           // a number expected, something else given
constexpr int ParameterNotAllowed = -108;
constexpr int MissingParameter = -109;
constexpr int UndefinedHeader = -113;
constexpr int InvalidSuffix = -131;      // a unit that does not fit the value
constexpr int Execution = -200;          // the link is down, or another run holds the load
constexpr int DataOutOfRange = -222;
constexpr int IllegalParameterValue = -224;
constexpr int MassStorage = -250;        // a stored file that cannot be read or is too large
constexpr int FileNameNotFound = -256;
constexpr int FileNameError = -257;      // a name that is no plain file name of the folder
constexpr int SelfTestFailed = -330;    // *TST? found the link or the load not answering
constexpr int QueueOverflow = -350;
constexpr int QueryInterrupted = -410;   // a query's answer was dropped by a new message

// The standard text of a code ("Undefined header"); "Error" for an unknown code.
QString Text(int code);
} // namespace ScpiError

// The errors of one client, oldest first. When the queue is full the newest entry is
// replaced by -350, so the client learns that errors were lost and the oldest ones,
// which usually explain the rest, stay.
class ErrorQueue {
public:
    static constexpr int Capacity = 20;

    void Push(int code, const QString& detail = QString());
    // The oldest entry as the client reads it: `-113,"Undefined header"` or with its
    // detail `-200,"Execution error;The load is running a LIST program."`;
    // `0,"No error"` when empty.
    QString Next();
    // Every entry the same way, oldest first, joined by commas, and the queue emptied;
    // `0,"No error"` when empty.
    QString All();
    // The oldest entry's code alone (0 when empty), and every code joined by commas.
    int NextCode();
    QString AllCodes();
    int Count() const { return int(entries_.size()); }
    bool Empty() const { return entries_.empty(); }
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        int code;
        QString detail;
    };
    std::deque<Entry> entries_;
};
