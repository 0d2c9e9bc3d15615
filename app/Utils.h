#pragma once
// Small tolerant helpers shared by every part of the program: splitting a text into
// fields, turning texts into numbers without ever failing, moving texts between decimal
// separators, listing files, the temporary folder and a range test.

#include <QChar>
#include <QString>
#include <QStringList>

// Splits text at delimiter and puts the field with the zero-based index into field.
// Returns false and leaves field unchanged when there is no such field (also for an
// empty text). With a delimiter other than a space, spaces inside fields are kept; with a
// space as delimiter, runs of spaces separate fields and leading/trailing spaces are
// ignored.
bool ExtractDelimitedField(const QString& text, QChar delimiter, int index, QString& field);

// Drops trailing characters until the text ends in a digit or "." and converts the rest.
// Both "." and the running system's separator (SysDecimal) are taken as the decimal point.
// Gives 0 for an empty remainder or anything that does not convert.
double StrToFloatLoose(const QString& text);

// Number read from a parameter file: first every PreSysDecimal is replaced by SysDecimal
// (when they differ), then trailing characters are dropped until the text ends in a digit
// or SysDecimal, then it is converted. 0 when empty or not convertible.
double StrToFloatSys(const QString& text);

// The text with every PreSysDecimal replaced by SysDecimal (when they differ); used for
// table cells that hold numbers as text.
QString ToSysDecimal(const QString& text);

// Fills list with the files (not folders) matching mask, a path whose last part may hold
// the wildcards * and ? (matched without regard to case). With namesOnly the bare names,
// otherwise full paths; sorted by name. The list is emptied first, and stays empty when
// the folder does not exist.
void ListFiles(QStringList& list, const QString& mask, bool namesOnly);

// The system's temporary folder ending in "/"; the program's folder when the system gives
// fewer than 3 characters.
QString GetTempDirectory();

// True when value lies between the two bounds inclusive, whichever bound is larger.
bool FloatInRange(double value, double bound1, double bound2);

// Converts text with decimal as its decimal point ("." is accepted as well); no group
// separators, optional exponent, surrounding blanks ignored. ok tells whether it worked.
double ParseDecimalText(const QString& text, const QString& decimal, bool* ok = nullptr);
