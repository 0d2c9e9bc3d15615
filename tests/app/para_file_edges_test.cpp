// Parameter files at their edges: the extreme doubles, byte-order marks inside names and
// values, and whole configurations saved and opened again and again.
#include "app/ConfigurationFile.h"
#include "app/IniFile.h"
#include "ParaTestSupport.h"

#include <cmath>
#include <limits>

namespace {

class ParaFileEdges : public ParaFileTest {};

// Every finite number stored reads back as that number (to the 15 digits written),
// the very largest included, and never as infinite or 0.
TEST_F(ParaFileEdges, ExtremeDoublesReadBackAsStored)
{
    const double max = std::numeric_limits<double>::max();
    const double values[] = {max, -max, 1.7976931348623155e308, std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(), 1e300, 0.1, 123.456};
    for (double stored : values) {
        SCOPED_TRACE(stored);
        SystemPara.CR.MAX = stored;
        WriteSystemPara();
        SystemPara.CR.MAX = 0;
        ReadSystemPara();
        ASSERT_TRUE(std::isfinite(SystemPara.CR.MAX));
        EXPECT_NEAR(SystemPara.CR.MAX / stored, 1.0, 1e-14);
        if (stored == max) {
            EXPECT_EQ(SystemPara.CR.MAX, stored);
            EXPECT_TRUE(Lines(IniBytes()).contains("CR_MAX=1.7976931348623157E308"));
        }
    }
}

// Files written by older versions hold the largest double rounded past the range.
TEST_F(ParaFileEdges, NumberBeyondTheRangeReadsAsTheLargestDouble)
{
    WriteBytes(IniPath, "[SystemPara]\r\nCR_MAX=1.79769313486232E308\r\nCW_MAX=-1E999\r\n");
    ReadSystemPara();
    EXPECT_EQ(SystemPara.CR.MAX, std::numeric_limits<double>::max());
    EXPECT_EQ(SystemPara.CW.MAX, -std::numeric_limits<double>::max());
}

// U+FEFF at the start of a value or key is text; only the mark at the very start of the
// file is dropped. Opening and saving a configuration five times changes nothing.
TEST_F(ParaFileEdges, ByteOrderMarkInsideTheFileIsKeptThroughOpenAndSave)
{
    const QString bom = QString(QChar(0xFEFF));
    const QString par = Path(QStringLiteral("bench.Par"));
    WriteBytes(par, "\xEF\xBB\xBF[TestPara]\r\nTestDBName=\xEF\xBB\xBFresults\r\n\xEF\xBB\xBFOdd=1\r\n");
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(OpenConfiguration(par));
        EXPECT_EQ(TestPara.TestDBName, bom + QStringLiteral("results")) << "round " << round;
        ASSERT_TRUE(SaveConfiguration(par));
    }
    const QByteArray saved = ReadBytes(par);
    EXPECT_TRUE(saved.startsWith("\xEF\xBB\xBF[TestPara]\r\n"));
    EXPECT_TRUE(saved.contains("\nTestDBName=\xEF\xBB\xBFresults\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\n\xEF\xBB\xBFOdd=1\r\n"));
    const IniFile ini(par);
    EXPECT_TRUE(ini.HasKey(QStringLiteral("TestPara"), bom + QStringLiteral("Odd")));
    EXPECT_FALSE(ini.HasKey(QStringLiteral("TestPara"), QStringLiteral("Odd")));
}

} // namespace
