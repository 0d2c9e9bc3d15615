// The INI container: lookup rules, byte-exact writes, text and integer reads, encodings,
// damaged files and places that cannot be written.
#include "app/IniFile.h"
#include "ParaTestSupport.h"

#include <QFileInfo>

#include <climits>
#include <random>

namespace {

// Fixture with nothing of its own; IniPath, dir, Path, WriteBytes, ReadBytes and IniBytes all come
// from ParaFileTest.
class IniFileTest : public ParaFileTest {};

// This fixture has CRLF and bare LF endings, a comment line, a padded key and value, the same key
// twice with different case, and the section repeated in lower case, so lookup and write rules can
// be checked against one set of exact bytes.
const QByteArray MixedFile =
    "; written by hand\r\n"
    "[SystemPara]\r\n"
    "  CommPort = COM3 (USB) \r\n"
    "commbaud=19200\r\n"
    "CommBaud=4800\r\n"
    "\r\n"
    "[systempara]\r\n"
    "LoadAddress=7\r\n"
    "[Other]\n"
    "Key=1\n";

TEST_F(IniFileTest, LookupIgnoresCaseAndBlanksAndTakesFirstOccurrence)
{
    WriteBytes(IniPath, MixedFile);
    const IniFile ini(IniPath);
    // Blanks around the key and the value are trimmed, but inner spaces stay: "  CommPort = COM3
    // (USB) " yields "COM3 (USB)".
    EXPECT_EQ(ini.ReadString(QStringLiteral("SYSTEMPARA"), QStringLiteral("commport"), QString()), QStringLiteral("COM3 (USB)"));
    // Both commbaud=19200 and CommBaud=4800 match without regard to case; the earlier line wins,
    // so the result is 19200.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), 0), 19200);
    // The key lives only in the second, duplicated section: it is not seen.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SystemPara"), QStringLiteral("LoadAddress"), -1), -1);
    // [Other] ends its lines with bare LF, yet it parses like the CRLF sections above it.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("other"), QStringLiteral("KEY"), 0), 1);
    // A missing section returns the caller's default unchanged.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Missing"), QStringLiteral("Key"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    // A comment line is not a key.
    EXPECT_FALSE(ini.HasKey(QStringLiteral("SystemPara"), QStringLiteral("; written by hand")));
}

TEST_F(IniFileTest, WritesChangeOnlyTheirOwnLine)
{
    WriteBytes(IniPath, MixedFile);
    IniFile ini(IniPath);
    // Existing key (first occurrence), new key in the first of two same-named sections, new section.
    ASSERT_TRUE(ini.WriteInteger(QStringLiteral("SYSTEMPARA"), QStringLiteral("COMMBAUD"), 9600));
    // The new key goes after the last key line of the first [SystemPara], ahead of the blank line,
    // and ends in CRLF like that section.
    ASSERT_TRUE(ini.WriteInteger(QStringLiteral("SystemPara"), QStringLiteral("LoadAddress"), 3));
    // A missing section is appended at the end of the file; its lines use CRLF like the start of
    // the file, not the LF of the last line.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("HotKeyPara"), QStringLiteral("CV_HotKey1"), QStringLiteral("12.5")));
    const QByteArray expected =
        "; written by hand\r\n"
        "[SystemPara]\r\n"
        "  CommPort = COM3 (USB) \r\n"
        "commbaud=9600\r\n"
        "CommBaud=4800\r\n"
        "LoadAddress=3\r\n"
        "\r\n"
        "[systempara]\r\n"
        "LoadAddress=7\r\n"
        "[Other]\n"
        "Key=1\n"
        "[HotKeyPara]\r\n"
        "CV_HotKey1=12.5\r\n";
    EXPECT_EQ(IniBytes(), expected);
    // A fresh instance reads 3, so the first [SystemPara] still shadows LoadAddress=7 in the
    // repeated section.
    EXPECT_EQ(IniFile(IniPath).ReadInteger(QStringLiteral("SystemPara"), QStringLiteral("LoadAddress"), 0), 3);
}

TEST_F(IniFileTest, NewLinesFollowTheFileAndMissingLineEndsAreAdded)
{
    struct Case {
        QByteArray before;
        QByteArray after;   // after writing [S] K=v
    };
    // An empty file gets LF; a section with no line end gets one before the key; CRLF files stay
    // CRLF; a missing section follows the existing text; the key lands after the section's last
    // non-blank line, before the blank lines that lead to the next section.
    const Case cases[] = {
        {"", "[S]\nK=v\n"},
        {"[S]", "[S]\nK=v\n"},
        {"[S]\r\nA=1", "[S]\r\nA=1\r\nK=v\r\n"},
        {"[T]\nA=1", "[T]\nA=1\n[S]\nK=v\n"},
        {"junk without end", "junk without end\n[S]\nK=v\n"},
        {"[S]\n; note\nA=1\n\n\n[T]\n", "[S]\n; note\nA=1\nK=v\n\n\n[T]\n"},
    };
    for (const Case& c : cases) {
        WriteBytes(IniPath, c.before);
        IniFile ini(IniPath);
        ASSERT_TRUE(ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
        EXPECT_EQ(IniBytes(), c.after) << c.before.toStdString();
    }
    // With no file at all, Loaded() is false, yet a write still creates the file, using LF
    // endings.
    QFile::remove(IniPath);
    IniFile fresh(IniPath);
    EXPECT_FALSE(fresh.Loaded());
    ASSERT_TRUE(fresh.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v")));
    EXPECT_EQ(IniBytes(), QByteArray("[S]\nK=v\n"));
}

TEST_F(IniFileTest, UpdateBatchGivesTheSameBytesAsKeyByKeyWrites)
{
    // Two copies of one fixture, one written key by key and one in a batch, so their results can
    // be compared byte for byte.
    const QString other = Path(QStringLiteral("other.ini"));
    WriteBytes(IniPath, MixedFile);
    WriteBytes(other, MixedFile);
    auto writeAll = [](IniFile& ini) {
        for (int n = 1; n <= 30; ++n) {
            ini.WriteString(QStringLiteral("ProgramPara"), QStringLiteral("CV_GrdSet%1").arg(n), QString::number(n));
            // n % 7 yields only Key0 to Key6, so each key is rewritten several times; Key2, for
            // example, receives 2, 9, 16, 23 and finally 30. The odd-case section name must
            // resolve to the existing [SystemPara].
            ini.WriteInteger(QStringLiteral("systemPARA"), QStringLiteral("Key%1").arg(n % 7), n);
        }
    };
    IniFile keyByKey(IniPath);
    writeAll(keyByKey);
    IniFile batch(other);
    // Between BeginUpdate and EndUpdate the writes are held back; the next check confirms that the
    // file on disk still has its original bytes.
    batch.BeginUpdate();
    writeAll(batch);
    EXPECT_EQ(ReadBytes(other), MixedFile) << "nothing is saved before EndUpdate";
    ASSERT_TRUE(batch.EndUpdate());
    // IniBytes holds the key-by-key result, so the batch must end byte-identical to it.
    EXPECT_EQ(ReadBytes(other), IniBytes());
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(IniFileTest, TextReadsAreCutTo29CharactersUnlessReadWhole)
{
    const QString chinese = QString::fromUtf8("自动测试方案自动测试方案自动测试方案自动测试方案自动测试方案");   // 30 characters
    // 28 letters followed by two characters outside the Basic Multilingual Plane, each a surrogate
    // pair in QString. A cut at 29 code units would fall inside the first pair, so the whole pair
    // is dropped.
    const QString surrogates = QString(28, QLatin1Char('x')) + QString::fromUtf8("😀😀");
    // Longer than 29 characters; it shows that ReadWholeString is not cut.
    const QString port = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0 (USB)");
    IniFile ini(IniPath);
    ini.BeginUpdate();
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Exact"), QString(29, QLatin1Char('a')));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Long"), QString(30, QLatin1Char('b')));
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Chinese"), chinese);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Emoji"), surrogates);
    ini.WriteString(QStringLiteral("S"), QStringLiteral("Port"), port);
    ASSERT_TRUE(ini.EndUpdate());

    const IniFile back(IniPath);
    auto read = [&](const char* key) { return back.ReadString(QStringLiteral("S"), QLatin1String(key), QString()); };
    EXPECT_EQ(read("Exact"), QString(29, QLatin1Char('a')));
    EXPECT_EQ(read("Long"), QString(29, QLatin1Char('b')));
    EXPECT_EQ(read("Chinese"), chinese.left(29));
    EXPECT_EQ(read("Emoji"), QString(28, QLatin1Char('x'))) << "a character is never split";
    EXPECT_EQ(read("Port").size(), 29);
    EXPECT_EQ(back.ReadWholeString(QStringLiteral("S"), QStringLiteral("Port"), QString()), port);
    // The limit applies to the default too: a missing key with a 40-character default gives back
    // 29 characters.
    EXPECT_EQ(back.ReadString(QStringLiteral("S"), QStringLiteral("Missing"), QString(40, QLatin1Char('d'))).size(), 29);
}

TEST_F(IniFileTest, IntegerReadsTakeSignAndLeadingDigits)
{
    struct Case {
        const char* value;   // nullptr: key missing
        qint32 expected;
    };
    // Leading blanks are skipped and an optional sign is taken, then digits until the first
    // non-digit. With no digits the result is 0, and "0x10" stops after its "0". Values past 32
    // bits clamp to INT_MAX or INT_MIN. Only a missing key returns the default of 77.
    const Case cases[] = {
        {"42", 42},      {"-5", -5},  {"+7", 7},           {" 8 ", 8},
        {"12abc", 12},   {"1.9", 1},  {"abc", 0},          {"", 0},
        {"-", 0},        {"0x10", 0}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN},
        {nullptr, 77},
    };
    // Each present case becomes K<index>=value, so the missing case leaves a gap; case 4, for
    // instance, gives K4=12abc.
    QByteArray content = "[S]\n";
    for (int i = 0; i < int(std::size(cases)); ++i)
        if (cases[i].value)
            content += "K" + QByteArray::number(i) + "=" + cases[i].value + "\n";
    WriteBytes(IniPath, content);
    const IniFile ini(IniPath);
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K%1").arg(i), 77), cases[i].expected)
            << (cases[i].value ? cases[i].value : "(missing)");
    // K0 holds 42 and reads true. K6 holds "abc", which reads as 0, so it gives false despite the
    // true default.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("K0"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("S"), QStringLiteral("K6"), true));
}

TEST_F(IniFileTest, ReadsUtf8AndLatin1AndWritesUtf8WithoutTouchingOtherLines)
{
    const QByteArray latin1Line = "Name=Caf\xE9\n";
    // The file opens with a UTF-8 byte-order mark. Byte \xE9 alone is not valid UTF-8, so that
    // line must fall back to Latin-1, while the DB line is UTF-8; the reads below expect exactly
    // that.
    WriteBytes(IniPath, "\xEF\xBB\xBF[TestPara]\n" + latin1Line + "DB=\xE6\xB5\x8B\xE8\xAF\x95\n");
    IniFile ini(IniPath);
    EXPECT_EQ(ini.ReadString(QStringLiteral("TestPara"), QStringLiteral("Name"), QString()), QString::fromUtf8("Café"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("TestPara"), QStringLiteral("DB"), QString()), QString::fromUtf8("测试"));

    // Only the DB line is rewritten, with its new value in UTF-8; the mark and the Latin-1 line
    // are copied byte for byte.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("TestPara"), QStringLiteral("DB"), QString::fromUtf8("电池")));
    EXPECT_EQ(IniBytes(), "\xEF\xBB\xBF[TestPara]\n" + latin1Line + "DB=\xE7\x94\xB5\xE6\xB1\xA0\n");
}

TEST_F(IniFileTest, LineBreaksInAWrittenValueCannotForgeLines)
{
    WriteBytes(IniPath, "[SystemPara]\nCommPort=COM1\n");
    IniFile ini(IniPath);
    // The value carries both CR LF and LF and imitates a section header and a key.
    ASSERT_TRUE(ini.WriteString(QStringLiteral("TestPara"), QStringLiteral("TestDBName"),
                                QStringLiteral("x\r\n[SystemPara]\nCommPort=/dev/evil")));
    // Four lines remain: [SystemPara], CommPort=COM1, [TestPara] and the new key, so the breaks
    // inside the value did not become line breaks.
    EXPECT_EQ(Lines(IniBytes()).size(), 4);
    const IniFile back(IniPath);
    EXPECT_EQ(back.ReadString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QString()), QStringLiteral("COM1"));
}

TEST_F(IniFileTest, DamagedFilesLoadAndKeepTheirBytesWhenAKeyIsAdded)
{
    // A fixed seed gives the same 4096 random bytes on every run.
    std::mt19937 random(7);
    QByteArray binary(4096, '\0');
    for (char& byte : binary)
        byte = char(random() & 0xFF);
    // Inputs include cut-off headers and lines, stray CR, bare '=' and empty brackets, random
    // binary, one 100000-byte line, a 100000-byte value and NUL bytes around a header. Each must
    // load, read and accept a new key.
    const QByteArray cases[] = {
        "",
        "[SystemPa",
        "[SystemPara]\nCommBa",
        "[SystemPara]\nCommBaud=96",
        "\r\n\r\n\n\r",
        "=\n==\n[]\n[=]\n=x\n",
        binary,
        QByteArray(100000, 'x'),
        "[SystemPara]\nCommPort=" + QByteArray(100000, 'y') + "\n",
        QByteArray(3, '\0') + QByteArrayLiteral("[SystemPara]\0\nCommBaud=1\0\n"),
    };
    for (const QByteArray& content : cases) {
        WriteBytes(IniPath, content);
        IniFile ini(IniPath);
        EXPECT_EQ(ini.ReadString(QStringLiteral("Fresh"), QStringLiteral("Key"), QStringLiteral("d")), QStringLiteral("d"));
        // Whatever CommPort parses as from damaged bytes, the text read still respects the
        // 29-character limit.
        EXPECT_LE(ini.ReadString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QString()).size(), 29);
        ASSERT_TRUE(ini.WriteString(QStringLiteral("Fresh"), QStringLiteral("Key"), QStringLiteral("v")));
        const QByteArray after = IniBytes();
        // Adding a key only appends: the old content, however malformed, is a prefix of the new
        // file.
        EXPECT_TRUE(after.startsWith(content)) << "size " << content.size();
        EXPECT_EQ(IniFile(IniPath).ReadString(QStringLiteral("Fresh"), QStringLiteral("Key"), QString()), QStringLiteral("v"));
    }
}

TEST_F(IniFileTest, OversizedFileReadsAsEmptyAndIsNeverWritten)
{
    // The header plus MaxFileBytes filler puts the file over the limit, so it reads as empty. The
    // read returns the 9600 default although CommBaud=19200 is present, the write is refused, and
    // the size on disk is unchanged.
    const QByteArray huge = "[SystemPara]\nCommBaud=19200\n" + QByteArray(IniFile::MaxFileBytes, '#');
    WriteBytes(IniPath, huge);
    IniFile ini(IniPath);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), 9600), 9600);
    EXPECT_FALSE(ini.WriteInteger(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), 1));
    EXPECT_EQ(QFileInfo(IniPath).size(), huge.size());
}

TEST_F(IniFileTest, PlacesThatCannotBeWrittenFailQuietly)
{
    // A folder in place of the file, and a file in place of the folder: both defeat even
    // the super-user.
    const QString folderAsFile = Path(QStringLiteral("dir.ini"));
    // A folder named like the INI file, so the path exists but is not a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("dir.ini")));
    const QString blocker = Path(QStringLiteral("blocker"));
    WriteBytes(blocker, "not a folder");
    // The second path puts the INI file under an ordinary file; a batched write through EndUpdate
    // must fail for both paths, just as a single write does.
    for (const QString& path : {folderAsFile, blocker + QStringLiteral("/syscfg.ini")}) {
        IniFile ini(path);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("S"), QStringLiteral("K"), 5), 5);
        EXPECT_FALSE(ini.WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 1)) << path.toStdString();
        ini.BeginUpdate();
        ini.WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 2);
        EXPECT_FALSE(ini.EndUpdate());
    }
    // The failed writes below blocker left its bytes untouched.
    EXPECT_EQ(ReadBytes(blocker), QByteArray("not a folder"));
}

TEST_F(IniFileTest, ReadOnlyFolderAndFileAreLeftAlone)
{
    if (RunningAsSuperUser())
        GTEST_SKIP() << "permission bits do not bind the super-user";
    // A read-only file in a writable folder: no write, no change.
    WriteBytes(IniPath, "[S]\nK=1\n");
    // The file is readable but not writable, so the write is refused and its content stays.
    ASSERT_TRUE(QFile::setPermissions(IniPath, QFile::ReadOwner));
    EXPECT_FALSE(IniFile(IniPath).WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 2));
    EXPECT_EQ(IniBytes(), QByteArray("[S]\nK=1\n"));

    // A file that cannot be read must not be replaced by one holding only the new key.
    ASSERT_TRUE(QFile::setPermissions(IniPath, QFile::WriteOwner));
    // With write permission only, the file cannot be read; the write is refused instead of
    // replacing the file with one that holds just K=2.
    EXPECT_FALSE(IniFile(IniPath).WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 2));
    // Read permission comes back first so that IniBytes can check the content.
    ASSERT_TRUE(QFile::setPermissions(IniPath, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(IniBytes(), QByteArray("[S]\nK=1\n"));

    // A read-only folder: an existing writable file is written in place, a new one cannot be made.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_TRUE(IniFile(IniPath).WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 3));
    EXPECT_EQ(IniBytes(), QByteArray("[S]\nK=3\n"));
    EXPECT_FALSE(IniFile(Path(QStringLiteral("new.ini"))).WriteInteger(QStringLiteral("S"), QStringLiteral("K"), 3));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("new.ini"))));
}

} // namespace
