#pragma once
// The program's INI-style parameter files (syscfg.ini, *.Par, *.Gng), read and written
// key by key like the classic private-profile files:
// - section and key names are compared without regard to case; the first occurrence of a
//   duplicated section or key is the one read and written;
// - writing a key creates the file, the section and the key as needed and leaves every
//   other line byte for byte as it was (line ends, comments, stray lines); keys are never
//   deleted;
// - text reads give at most 29 characters (ReadWholeString gives the whole value);
// - integer reads take the optional sign and the leading digits (0 when there are none).
// Files may use LF or CR LF line ends; new lines follow the file's first line end (LF for a
// new file). Text is written as UTF-8; a line that is not valid UTF-8 is read as Latin-1.
//
// An IniFile object reads the file once when it is made and serves reads from that
// snapshot; make a new object for each operation. Each write is saved at once (through a
// temporary file in the same folder, renamed over the old one, or written directly when
// the folder does not allow that), unless BeginUpdate() has been called: then the writes
// stay in memory, with exactly the same effect on the lines, until EndUpdate() saves once.

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

class IniFile {
public:
    // Text reads are cut to this many characters.
    static constexpr int MaxTextRead = 29;
    // A larger file is not a parameter file: it reads as empty and is never written.
    static constexpr qint64 MaxFileBytes = 8 * 1024 * 1024;

    explicit IniFile(QString path);

    const QString& Path() const { return path_; }
    // The file existed and could be read when the object was made.
    bool Loaded() const { return loaded_; }

    bool HasSection(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    QString ReadWholeString(const QString& section, const QString& key, const QString& defaultValue) const;
    qint32 ReadInteger(const QString& section, const QString& key, qint32 defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    // Text read (default text when missing), then StrToFloatSys; a number beyond the
    // range of a double reads as the largest double of its sign.
    double ReadFloat(const QString& section, const QString& key, const QString& defaultText) const;

    // Each returns false when the value could not be stored in the file (a read-only file
    // or folder, a file that could not be read and so must not be overwritten). Inside
    // BeginUpdate/EndUpdate they only fail for such a file; EndUpdate reports the save.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, qint64 value);
    bool WriteBool(const QString& section, const QString& key, bool value);
    // The general decimal form with the running system's separator.
    bool WriteFloat(const QString& section, const QString& key, double value);

    void BeginUpdate();
    // Saves the writes made since BeginUpdate (nothing when none changed the file).
    // False when a write was refused or the save failed.
    bool EndUpdate();

    // The file's bytes as they would be saved now.
    QByteArray Contents() const;

private:
    enum class EntryKind : quint8 { Header, Key, Other };
    // One line of the file (a header or key line) or a run of other lines. The bytes stay
    // in original_ until the entry is rewritten, then they live in replacements_.
    struct Entry {
        qsizetype start = 0;
        qsizetype length = 0;      // without the line end for headers and keys
        qint32 replacement = -1;   // index into replacements_
        quint8 endLength = 0;      // 0 none, 1 LF, 2 CR LF
        EntryKind kind = EntryKind::Other;
    };
    struct Section {
        std::vector<Entry> entries;       // entries[0] is the header (not in the part before the first section)
        // Folded key name -> entry of its first occurrence. Built when the section is
        // first looked into: a file with many sections costs one hash per section used.
        mutable QHash<QString, qsizetype> keys;
        mutable bool keysIndexed = false;
        qsizetype lastKey = 0;            // entry after which a new key goes
    };

    void Parse();
    const QHash<QString, qsizetype>& KeysOf(const Section& section) const;
    QByteArrayView Bytes(const Entry& entry) const;
    QByteArray LineEnd(quint8 endLength) const;
    bool EntryEndsLine(const Entry& entry) const;
    void EnsureFileEndsWithLineEnd();
    const Entry* FindKey(const QString& section, const QString& key) const;
    bool Changed();
    bool Save();

    QString path_;
    QByteArray original_;
    std::vector<QByteArray> replacements_;
    std::vector<Section> sections_;            // sections_[0]: lines before the first header
    QHash<QString, qsizetype> sectionIndex_;   // folded section name -> first section
    quint8 newlineLength_ = 1;
    bool loaded_ = false;
    bool writable_ = true;
    bool updating_ = false;
    bool dirty_ = false;
    bool refused_ = false;
};
