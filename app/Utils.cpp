/*
 * Text and number helpers shared by the program. Number conversion has one core, ParseDecimalText,
 * which maps a given separator to "." and converts in the C locale. StrToFloatLoose and
 * StrToFloatSys first trim the trailing characters that are not part of the number with
 * StripToNumberEnd. StrToFloatSys also turns the file's separator into the running one through
 * ToSysDecimal. The field, file-list, temporary-folder and range helpers stand alone.
 */
#include "app/Utils.h"

#include "app/DataStru.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

bool ExtractDelimitedField(const QString& text, QChar delimiter, int index, QString& field)
{
    if (index < 0 || text.isEmpty())
        return false;
    QStringList parts;
    // With a space, "  a  b" gives a at index 0 and b at index 1; other delimiters keep empty
    // parts, so in "a;;b" b is at index 2.
    if (delimiter == QLatin1Char(' '))
        parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    else
        parts = text.split(delimiter, Qt::KeepEmptyParts);
    if (index >= parts.size())
        return false;
    field = parts.at(index);
    return true;
}

double ParseDecimalText(const QString& text, const QString& decimal, bool* ok)
{
    QString normal = text.trimmed();
    // With decimal "," the text "1,5" becomes "1.5"; an empty separator or "." leaves the text as
    // it is.
    if (!decimal.isEmpty() && decimal != QLatin1String("."))
        normal.replace(decimal, QLatin1String("."));
    // The C locale would take "," as a group separator; a number here never has one.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator | QLocale::OmitGroupSeparator);
    bool converted = false;
    double value = c.toDouble(normal, &converted);
    // An infinite or NaN result counts as a failure, giving 0 with ok false.
    if (!converted || !std::isfinite(value)) {
        converted = false;
        value = 0;
    }
    if (ok)
        *ok = converted;
    return value;
}

namespace {

// Drops characters from the end until the text ends in a digit or in one of the given
// separators; an empty result when none is found.
QString StripToNumberEnd(const QString& text, const QString& separator1, const QString& separator2)
{
    qsizetype end = text.size();
    // For "12.5V" the loop drops V and stops at 5; for "abc" it reaches 0 and gives an empty text.
    while (end > 0) {
        const QChar last = text.at(end - 1);
        if (last >= QLatin1Char('0') && last <= QLatin1Char('9'))
            break;
        const QStringView head = QStringView(text).left(end);
        // Separators are matched as text endings, so a two-character separator stops the trim as a
        // whole.
        if ((!separator1.isEmpty() && head.endsWith(separator1)) || (!separator2.isEmpty() && head.endsWith(separator2)))
            break;
        --end;
    }
    return text.left(end);
}

bool SeparatorsDiffer()
{
    // An empty separator on either side counts as no difference, so ToSysDecimal never searches
    // for or inserts an empty text.
    return !PreSysDecimal.isEmpty() && !SysDecimal.isEmpty() && PreSysDecimal != SysDecimal;
}

} // namespace

double StrToFloatLoose(const QString& text)
{
    const QString number = StripToNumberEnd(text, QStringLiteral("."), QString());
    if (number.isEmpty())
        return 0;
    return ParseDecimalText(number, SysDecimal);
}

QString ToSysDecimal(const QString& text)
{
    if (!SeparatorsDiffer())
        return text;
    QString result = text;
    result.replace(PreSysDecimal, SysDecimal);
    return result;
}

double StrToFloatSys(const QString& text)
{
    // The separator is replaced before the trim, so the trim stops at the running separator and
    // not at the file's.
    const QString number = StripToNumberEnd(ToSysDecimal(text), SysDecimal, QString());
    if (number.isEmpty())
        return 0;
    return ParseDecimalText(number, SysDecimal);
}

void ListFiles(QStringList& list, const QString& mask, bool namesOnly)
{
    list.clear();
    const QFileInfo maskInfo(mask);
    QDir folder = maskInfo.dir();
    if (!folder.exists())
        return;
    // A mask that ends in a folder separator has an empty file name part and lists every file.
    const QString pattern = maskInfo.fileName().isEmpty() ? QStringLiteral("*") : maskInfo.fileName();
    // Name filters match without regard to case, as the wildcard masks of the file dialogs do.
    const QFileInfoList entries = folder.entryInfoList({pattern}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& entry : entries)
        list.append(namesOnly ? entry.fileName() : entry.absoluteFilePath());
}

QString GetTempDirectory()
{
    QString dir = QDir::tempPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    // A result under three characters, such as "/", is replaced by the program's folder.
    if (dir.size() < 3) {
        dir = QCoreApplication::applicationDirPath();
        if (!dir.endsWith(QLatin1Char('/')))
            dir += QLatin1Char('/');
    }
    return dir;
}

bool FloatInRange(double value, double bound1, double bound2)
{
    // The bounds may come in either order: FloatInRange(5, 10, 0) is true.
    const double low = std::min(bound1, bound2);
    const double high = std::max(bound1, bound2);
    return value >= low && value <= high;
}
