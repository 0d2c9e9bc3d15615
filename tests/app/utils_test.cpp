// Tolerant helpers: field splitting, number texts under both separators, range test,
// file listing and the temporary folder.
#include "app/DataStru.h"
#include "app/Utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// SysDecimal and PreSysDecimal are shared state that several cases below change. Resetting on both
// sides keeps one test's separators out of the next.
class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
};

TEST_F(UtilsTest, ExtractDelimitedFieldSplitsOrLeavesFieldAlone)
{
    struct Case {
        const char* text;
        char delimiter;
        int index;
        bool found;
        const char* field;   // expected field; "<kept>" when unchanged
    };
    // Index 0 is the text before the first delimiter, trailing space kept; the last index runs to
    // the end ("USB Serial Port)"). An index past the end, a negative one or empty text returns
    // false. "x(" at index 1 yields an empty field and true. Runs of spaces count as one delimiter
    // and leading ones are skipped, so "  9600  N 8 " at index 1 is "N".
    const Case cases[] = {
        {"COM3 (USB Serial Port)", '(', 0, true, "COM3 "},
        {"COM3 (USB Serial Port)", '(', 1, true, "USB Serial Port)"},
        {"COM3 (USB Serial Port)", '(', 5, false, "<kept>"},
        {"COM3 (USB Serial Port)", '(', -1, false, "<kept>"},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0 (USB)", '(', 0, true, "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0 "},
        {"x(", '(', 1, true, ""},
        {"", '(', 0, false, "<kept>"},
        {"  9600  N 8 ", ' ', 1, true, "N"},
        {"a b  c", ' ', 2, true, "c"},
        {"a b  c", ' ', 3, false, "<kept>"},
    };
    for (const Case& c : cases) {
        // The field is preset so that a failed call can be seen to leave it unwritten.
        QString field = QStringLiteral("<kept>");
        const bool found = ExtractDelimitedField(QString::fromUtf8(c.text), QLatin1Char(c.delimiter), c.index, field);
        EXPECT_EQ(found, c.found) << c.text << " #" << c.index;
        EXPECT_EQ(field, QString::fromUtf8(c.field)) << c.text << " #" << c.index;
    }
}

TEST_F(UtilsTest, StrToFloatLooseNeverFails)
{
    struct Case {
        const char* sysDecimal;
        const char* text;
        double expected;
    };
    // Trailing units and surrounding spaces are ignored and exponents are accepted. No digits, a
    // second separator, a wrong separator ("1,5" or "1,000" under "."), or overflow ("1e999")
    // gives 0. Under ",", "1.5" still reads as 1.5.
    const Case cases[] = {
        {".", "12.5V", 12.5},    {".", "  7 ", 7},       {".", "-2.5", -2.5},   {".", "1e3", 1000},
        {".", "0.100", 0.1},     {".", "abc", 0},        {".", "", 0},          {".", "V", 0},
        {".", "1.2.3", 0},       {".", "1,5", 0},        {".", "1e999", 0},     {".", "1,000", 0},
        {",", "1,5", 1.5},       {",", "1,5A", 1.5},     {",", "1.5", 1.5},     {",", "1,5,5", 0},
    };
    for (const Case& c : cases) {
        SysDecimal = QString::fromUtf8(c.sysDecimal);
        EXPECT_DOUBLE_EQ(StrToFloatLoose(QString::fromUtf8(c.text)), c.expected)
            << "'" << c.text << "' with " << c.sysDecimal;
    }
}

TEST_F(UtilsTest, StrToFloatSysMovesStoredSeparatorToSystemOne)
{
    struct Case {
        const char* pre;
        const char* sys;
        const char* text;
        double expected;
    };
    // The stored separator is replaced by the system one before parsing: "12.5V" with "." to ","
    // becomes "12,5V" and reads as 12.5. With no stored separator the text is parsed as it is.
    const Case cases[] = {
        {".", ",", "12.5V", 12.5},   // written on a "." system, read on a "," system
        {",", ".", "12,5", 12.5},    // and the reverse
        {",", ".", "0,02", 0.02},
        {".", ",", "1E-7", 1e-7},
        {".", ",", "-3", -3},
        {".", ".", "120", 120},
        {".", ",", "no digits", 0},
        {".", ",", "", 0},
        {"", ",", "12,5", 12.5},     // no stored separator: nothing is replaced
    };
    for (const Case& c : cases) {
        PreSysDecimal = QString::fromUtf8(c.pre);
        SysDecimal = QString::fromUtf8(c.sys);
        EXPECT_DOUBLE_EQ(StrToFloatSys(QString::fromUtf8(c.text)), c.expected)
            << "'" << c.text << "' " << c.pre << " -> " << c.sys;
    }
}

TEST_F(UtilsTest, ToSysDecimalReplacesOnlyWhenSeparatorsDiffer)
{
    struct Case {
        const char* pre;
        const char* sys;
        const char* text;
        const char* expected;
    };
    // Replacement happens only when both separators are non-empty and differ. "SHORT" has no "."
    // and so comes back the same.
    const Case cases[] = {
        {".", ",", "1.5", "1,5"},
        {",", ".", "1,5", "1.5"},
        {".", ".", "1.5", "1.5"},
        {"", ".", "1,5", "1,5"},
        {".", "", "1.5", "1.5"},
        {".", ",", "SHORT", "SHORT"},
    };
    for (const Case& c : cases) {
        PreSysDecimal = QString::fromUtf8(c.pre);
        SysDecimal = QString::fromUtf8(c.sys);
        EXPECT_EQ(ToSysDecimal(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
    }
}

TEST_F(UtilsTest, FloatInRangeAcceptsBoundsInEitherOrder)
{
    struct Case {
        double value, bound1, bound2;
        bool inside;
    };
    // Both bounds are inclusive whatever their order, a single-point range holds its own value,
    // and NaN is never inside.
    const Case cases[] = {
        {1, 2, 0, true}, {3, 0, 2, false}, {0, 0, 2, true}, {2, 2, 0, true}, {-0.001, 0, 2, false},
        {5, 5, 5, true}, {std::numeric_limits<double>::quiet_NaN(), 0, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatInRange(c.value, c.bound1, c.bound2), c.inside) << c.value << " in " << c.bound1 << ".." << c.bound2;
}

TEST_F(UtilsTest, ListFilesMatchesFilesOnlyWithoutRegardToCase)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"b.par", "a.Par", "c.txt"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.Par")));

    QStringList list{QStringLiteral("stale entry")};
    // Only files match: "folder.Par" is a directory. "b.par" matches "*.Par" regardless of case.
    // The list is cleared first, and names come sorted; true gives bare names, false full paths.
    ListFiles(list, dir.filePath(QStringLiteral("*.Par")), true);
    EXPECT_EQ(list, (QStringList{QStringLiteral("a.Par"), QStringLiteral("b.par")}));

    ListFiles(list, dir.filePath(QStringLiteral("*.Par")), false);
    EXPECT_EQ(list, (QStringList{dir.filePath(QStringLiteral("a.Par")), dir.filePath(QStringLiteral("b.par"))}));

    list = QStringList{QStringLiteral("stale entry")};
    // A folder that does not exist yields an empty list, not the stale entry.
    ListFiles(list, dir.filePath(QStringLiteral("missing/*.db")), true);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(UtilsTest, TempDirectoryFallsBackToProgramFolderWhenTooShort)
{
    // TMPDIR is saved here and restored at the end so later tests see the environment unchanged.
    const QByteArray saved = qgetenv("TMPDIR");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    qputenv("TMPDIR", dir.path().toUtf8());
    EXPECT_EQ(GetTempDirectory(), dir.path() + QLatin1Char('/'));

    // "/" is not accepted as a temporary folder, so the program's own folder is returned instead,
    // with the slash appended.
    qputenv("TMPDIR", "/");
    EXPECT_EQ(GetTempDirectory(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);
}

} // namespace
