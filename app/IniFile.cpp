/*
 * Keeps the raw bytes of an INI file, up to MaxFileBytes, in original_. Parse splits them into
 * sections of header, key and other entries that point at byte ranges. Lookups go through
 * case-folded hashes of section names and of each section's keys; the key hash is built lazily. A
 * write stores the new line in replacements_ and points the entry at it, so untouched lines,
 * comments and line ends are written back byte for byte by Contents. Save replaces the file
 * through QSaveFile. BeginUpdate and EndUpdate group many writes into one save.
 */
#include "app/IniFile.h"

#include "app/DataStru.h"
#include "app/NumberText.h"
#include "app/Utils.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

QString Fold(const QString& name)
{
    // Trimming and case folding make " Battery " and "BATTERY" the same name.
    return name.trimmed().toCaseFolded();
}

bool IsAscii(QByteArrayView bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// UTF-8 when the bytes are valid UTF-8, otherwise Latin-1, so that any file loads. A
// byte-order mark at the start of a name or value is a character like any other: only
// the one at the very start of the file is dropped (by Parse), never one per read.
QString Decode(QByteArrayView bytes)
{
    // Pure ASCII decodes identically as Latin-1 or UTF-8, so the cheaper path is taken.
    if (IsAscii(bytes))
        return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    // An invalid sequence, such as a lone 0xB0 byte, makes the whole text decode as Latin-1, one
    // character per byte.
    if (decoder.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

// A name or value must stay on its own line: line breaks become spaces.
QString OneLine(const QString& text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString CutText(const QString& text)
{
    if (text.size() <= IniFile::MaxTextRead)
        return text;
    qsizetype length = IniFile::MaxTextRead;
    // Dropping an unpaired high surrogate means the result may be MaxTextRead - 1 units long.
    if (text.at(length - 1).isHighSurrogate())
        --length;   // never split a character in two
    return text.left(length);
}

const QByteArrayView Utf8Bom("\xEF\xBB\xBF", 3);

} // namespace

IniFile::IniFile(QString path)
    : path_(std::move(path))
{
    // Section 0 collects the lines before the first header and always exists, so sections_.back()
    // is valid in Parse.
    sections_.emplace_back();
    const QFileInfo info(path_);
    if (!info.exists())
        return;   // a missing file reads as empty; the first write creates it
    // A directory or an oversized file is neither read nor ever written.
    if (!info.isFile() || info.size() > MaxFileBytes) {
        writable_ = false;
        return;
    }
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) {
        writable_ = false;   // never replace a file we could not read
        return;
    }
    // Reading one byte past the limit detects a file that grew after the size check.
    original_ = file.read(MaxFileBytes + 1);
    if (original_.size() > MaxFileBytes || file.error() != QFileDevice::NoError) {
        original_.clear();
        writable_ = false;
        return;
    }
    loaded_ = true;
    Parse();
}

void IniFile::Parse()
{
    // Every section header holds a '[': room for all of them at once.
    const qsizetype brackets = original_.count('[');
    sections_.reserve(size_t(brackets) + 1);
    sectionIndex_.reserve(brackets);
    const qsizetype size = original_.size();
    const char* data = original_.constData();
    bool newlineKnown = false;
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype newline = original_.indexOf('\n', pos);
        const qsizetype lineEnd = newline < 0 ? size : newline;
        qsizetype contentEnd = lineEnd;
        quint8 endLength = 0;
        if (newline >= 0) {
            endLength = 1;
            // Only "\n" and "\r\n" end a line; a lone '\r' stays inside the line content.
            if (lineEnd > pos && data[lineEnd - 1] == '\r') {
                --contentEnd;
                endLength = 2;
            }
            // The first line end found sets newlineLength_, which every line added later reuses.
            if (!newlineKnown) {
                newlineLength_ = endLength;
                newlineKnown = true;
            }
        }
        const qsizetype next = newline < 0 ? size : newline + 1;

        QByteArrayView view(data + pos, contentEnd - pos);
        // The byte-order mark is skipped only for recognising the line; entry.start still covers
        // it, so it is written back unchanged.
        if (pos == 0 && view.startsWith(Utf8Bom))
            view = view.sliced(Utf8Bom.size());
        const QByteArrayView trimmed = view.trimmed();

        Section& current = sections_.back();
        Entry entry;
        entry.start = pos;
        entry.length = contentEnd - pos;
        entry.endLength = endLength;

        if (trimmed.startsWith('[')) {
            qsizetype close = trimmed.indexOf(']');
            // A header without ']' takes the rest of the line as its name.
            if (close < 0)
                close = trimmed.size();
            const QString folded = Fold(Decode(trimmed.sliced(1, close - 1)));
            entry.kind = EntryKind::Header;
            Section section;
            section.entries.push_back(entry);
            sections_.push_back(std::move(section));
            // With duplicate headers, lookups use the first section, but every duplicate stays in
            // sections_ and is written back.
            if (!sectionIndex_.contains(folded))
                sectionIndex_.insert(folded, qsizetype(sections_.size()) - 1);
            pos = next;
            continue;
        }

        const qsizetype equals = trimmed.indexOf('=');
        // A key line needs a non-blank name before '=', must not start with ';', and must follow a
        // header. So "=5", ";a=1" and key lines before the first header become other entries.
        if (sections_.size() > 1 && equals > 0 && !trimmed.startsWith(';') && !trimmed.first(equals).trimmed().isEmpty()) {
            entry.kind = EntryKind::Key;
            current.entries.push_back(entry);
            current.lastKey = qsizetype(current.entries.size()) - 1;
            pos = next;
            continue;
        }

        // Anything else: join it to a preceding run of such lines, byte for byte.
        if (!current.entries.empty() && current.entries.back().kind == EntryKind::Other
            && current.entries.back().replacement < 0) {
            // Other entries include their own line ends, which is why endLength is 0 for them.
            current.entries.back().length = next - current.entries.back().start;
        } else {
            entry.kind = EntryKind::Other;
            entry.length = next - pos;
            entry.endLength = 0;
            current.entries.push_back(entry);
        }
        pos = next;
    }
}

QByteArrayView IniFile::Bytes(const Entry& entry) const
{
    if (entry.replacement >= 0)
        return replacements_[entry.replacement];
    return QByteArrayView(original_.constData() + entry.start, entry.length);
}

QByteArray IniFile::LineEnd(quint8 endLength) const
{
    if (endLength == 2)
        return QByteArrayLiteral("\r\n");
    if (endLength == 1)
        return QByteArrayLiteral("\n");
    return {};
}

bool IniFile::EntryEndsLine(const Entry& entry) const
{
    if (entry.endLength > 0)
        return true;
    const QByteArrayView bytes = Bytes(entry);
    // An other entry ends a line when its own bytes end in '\n'.
    return !bytes.isEmpty() && bytes.back() == '\n';
}

// A new section must not join the last line of the file. A last header or key gets a line end; a
// last other entry without one gets an empty entry appended whose line end supplies it. Empty
// sections, which can only be section 0, are skipped.
void IniFile::EnsureFileEndsWithLineEnd()
{
    for (auto section = sections_.rbegin(); section != sections_.rend(); ++section) {
        if (section->entries.empty())
            continue;
        Entry& last = section->entries.back();
        if (EntryEndsLine(last))
            return;
        if (last.kind == EntryKind::Other) {
            Entry end;
            end.kind = EntryKind::Other;
            end.replacement = qint32(replacements_.size());
            end.endLength = newlineLength_;
            replacements_.emplace_back();
            section->entries.push_back(end);
        } else {
            last.endLength = newlineLength_;
        }
        return;
    }
}

const QHash<QString, qsizetype>& IniFile::KeysOf(const Section& section) const
{
    // Built on first use from a const method. With duplicate keys, the first one wins.
    if (!section.keysIndexed) {
        section.keysIndexed = true;
        for (qsizetype i = 0; i < qsizetype(section.entries.size()); ++i) {
            if (section.entries[i].kind != EntryKind::Key)
                continue;
            const QByteArrayView line = Bytes(section.entries[i]);
            const QString folded = Fold(Decode(line.first(line.indexOf('='))));
            if (!folded.isEmpty() && !section.keys.contains(folded))
                section.keys.insert(folded, i);
        }
    }
    return section.keys;
}

const IniFile::Entry* IniFile::FindKey(const QString& section, const QString& key) const
{
    const auto sectionIt = sectionIndex_.constFind(Fold(section));
    if (sectionIt == sectionIndex_.constEnd())
        return nullptr;
    const Section& found = sections_[*sectionIt];
    const QHash<QString, qsizetype>& keys = KeysOf(found);
    const auto keyIt = keys.constFind(Fold(key));
    if (keyIt == keys.constEnd())
        return nullptr;
    return &found.entries[*keyIt];
}

bool IniFile::HasSection(const QString& section) const
{
    return sectionIndex_.contains(Fold(section));
}

bool IniFile::HasKey(const QString& section, const QString& key) const
{
    return FindKey(section, key) != nullptr;
}

QString IniFile::ReadWholeString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* entry = FindKey(section, key);
    if (!entry)
        return defaultValue;
    const QByteArrayView line = Bytes(*entry);
    // The value is everything after the first '=', trimmed: "a = b=c" reads "b=c".
    return Decode(line.sliced(line.indexOf('=') + 1)).trimmed();
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return CutText(ReadWholeString(section, key, defaultValue));
}

qint32 IniFile::ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const
{
    // Only a missing key gives the default; a present "abc" reads as 0 and "12x" as 12.
    if (!FindKey(section, key))
        return defaultValue;
    const QString text = ReadWholeString(section, key, QString());
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    // Saturate instead of wrapping: an absurd count must stay absurd, not turn small or negative.
    qint64 value = 0;
    // The limit is 2147483648, so "-2147483648" gives the qint32 minimum, while "99999999999"
    // saturates and returns 2147483647.
    constexpr qint64 limit = qint64(std::numeric_limits<qint32>::max()) + 1;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        value = value * 10 + (text.at(i).unicode() - '0');
        if (value > limit)
            value = limit;
    }
    if (negative)
        return qint32(-value);
    return qint32(std::min<qint64>(value, std::numeric_limits<qint32>::max()));
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any non-zero value, "-1" included, is true; a present "yes" reads 0 and so is false whatever
    // the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

double IniFile::ReadFloat(const QString& section, const QString& key, const QString& defaultText) const
{
    const QString text = ReadString(section, key, defaultText);
    const double value = StrToFloatSys(text);
    // Only a zero result is checked again, for a number too large to parse.
    if (value != 0)
        return value;
    // A number too large for a double (1.79769313486232E308, as older versions wrote the
    // largest one) reads as the largest double of its sign, not as 0.
    QByteArray number = ToSysDecimal(text).trimmed().toLatin1();
    // The system separator becomes '.', so that strtod sees the point form.
    if (!SysDecimal.isEmpty() && SysDecimal != QLatin1String("."))
        number.replace(SysDecimal.toLatin1(), ".");
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(number.constData(), &end);
    // The whole text must be consumed and must overflow to infinity. "1.8E308" gives the largest
    // double, while an underflow keeps the 0.
    if (end != number.constData() && *end == '\0' && errno == ERANGE && std::isinf(parsed))
        return std::copysign(std::numeric_limits<double>::max(), parsed);
    return value;
}

bool IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (!writable_) {
        // The refusal is remembered so that EndUpdate reports it even if other writes succeed.
        refused_ = true;
        return false;
    }
    const QString sectionName = OneLine(section).trimmed();
    const QString keyName = OneLine(key).trimmed();
    // Values are made one line but not trimmed here; reads trim them.
    const QByteArray valueBytes = OneLine(value).toUtf8();

    const auto sectionIt = sectionIndex_.constFind(Fold(sectionName));
    if (sectionIt == sectionIndex_.constEnd()) {
        // New section at the end of the file.
        EnsureFileEndsWithLineEnd();
        Section created;
        Entry header;
        header.kind = EntryKind::Header;
        header.replacement = qint32(replacements_.size());
        header.endLength = newlineLength_;
        replacements_.push_back('[' + sectionName.toUtf8() + ']');
        created.entries.push_back(header);
        Entry line;
        line.kind = EntryKind::Key;
        line.replacement = qint32(replacements_.size());
        line.endLength = newlineLength_;
        replacements_.push_back(keyName.toUtf8() + '=' + valueBytes);
        created.entries.push_back(line);
        // Index 1 because the header is entry 0 of the new section.
        created.keys.insert(Fold(keyName), 1);
        created.keysIndexed = true;
        created.lastKey = 1;
        sections_.push_back(std::move(created));
        sectionIndex_.insert(Fold(sectionName), qsizetype(sections_.size()) - 1);
        return Changed();
    }

    Section& target = sections_[*sectionIt];
    const QHash<QString, qsizetype>& keys = KeysOf(target);
    const auto keyIt = keys.constFind(Fold(keyName));
    if (keyIt != keys.constEnd()) {
        Entry& entry = target.entries[*keyIt];
        const QByteArrayView old = Bytes(entry);
        // Keep the key as the file spells it; only the value changes.
        const QByteArray line = old.first(old.indexOf('=')).trimmed().toByteArray() + '=' + valueBytes;
        // A write of the same bytes leaves the file unmarked, so repeating unchanged values never
        // touches the disk.
        if (line == old)
            return true;
        if (entry.replacement >= 0) {
            replacements_[entry.replacement] = line;
        } else {
            entry.replacement = qint32(replacements_.size());
            replacements_.push_back(line);
        }
        return Changed();
    }

    // New key after the last key of the section (or right after its header).
    Entry& before = target.entries[target.lastKey];
    if (!EntryEndsLine(before))
        before.endLength = newlineLength_;
    Entry line;
    line.kind = EntryKind::Key;
    line.replacement = qint32(replacements_.size());
    line.endLength = newlineLength_;
    replacements_.push_back(keyName.toUtf8() + '=' + valueBytes);
    const qsizetype at = target.lastKey + 1;
    // Only non-key entries follow lastKey, so this insert shifts no index stored in the key hash.
    target.entries.insert(target.entries.begin() + at, line);
    target.keys.insert(Fold(keyName), at);
    target.lastKey = at;
    return Changed();
}

bool IniFile::WriteInteger(const QString& section, const QString& key, qint64 value)
{
    return WriteString(section, key, QString::number(value));
}

bool IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::WriteFloat(const QString& section, const QString& key, double value)
{
    return WriteString(section, key, FloatToSysText(value));
}

bool IniFile::Changed()
{
    dirty_ = true;
    // Outside an update, every change is saved at once.
    return updating_ ? true : Save();
}

void IniFile::BeginUpdate()
{
    updating_ = true;
    refused_ = false;
}

bool IniFile::EndUpdate()
{
    updating_ = false;
    const bool refused = std::exchange(refused_, false);
    // With nothing changed there is no save, but a refused write still gives false.
    if (!dirty_)
        return !refused;
    return Save() && !refused;
}

QByteArray IniFile::Contents() const
{
    QByteArray out;
    out.reserve(original_.size() + 64 * qsizetype(replacements_.size()));
    for (const Section& section : sections_) {
        for (const Entry& entry : section.entries) {
            out.append(Bytes(entry));
            out.append(LineEnd(entry.endLength));
        }
    }
    return out;
}

bool IniFile::Save()
{
    if (!writable_)
        return false;
    const QByteArray bytes = Contents();
    QSaveFile file(path_);
    // When no temporary file can be made in the folder, QSaveFile writes the target directly.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // dirty_ stays set after a failed save, so a later EndUpdate tries again.
    dirty_ = false;
    return true;
}
