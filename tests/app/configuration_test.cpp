// Whole configurations (*.Par) and the shutdown writes: byte copies, restoring every
// section, separator migration in both directions, and places that cannot be written.
#include "app/ConfigurationFile.h"
#include "app/FeatureParaFiles.h"
#include "app/IniFile.h"
#include "ParaTestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <sys/stat.h>

namespace {

class ConfigurationTest : public ParaFileTest {
protected:
    // Every section in memory gets values with a fraction, so that each number written
    // shows its separator.
    static void FillEverySection()
    {
        SystemPara.CommPort = QStringLiteral("ttyUSB1 (USB)");
        SystemPara.CommBaud = 19200;
        SystemPara.CurveTrackRate = 0.5;
        SystemPara.CV = ModeKnobPara{0.05, 2.5, 0.25, 80.5};
        LoadStatus.Mode = ModeCR;
        for (int slot = 0; slot < ParaModeCount; ++slot) {
            for (int k = 0; k < HotKeyParaStru::KeysPerMode; ++k)
                HotKeyPara.HotKey[slot][k] = slot + k + 0.5;
            ScanPara.Mode[slot] = ScanModeParaStru{0.5, 10.5, 0.25, 1.5};
            ProgramModeParaStru& mode = ProgramPara.Mode[slot];
            mode.ProgramStepTotalIndex = slot + 1;
            mode.SetFrom = 1.5;
            mode.SetTo = 2.5;
            for (int n = 0; n <= slot + 1; ++n) {
                mode.GrdSet[n] = FloatToCell(slot + n + 0.5);
                mode.GrdDelay[n] = FloatToCell(0.25);
            }
        }
        for (auto& param : DynamicPara.Value)
            param.fill(3.5);
        DynamicPara.DynamicTrigger = 2;
        ProgramPara.DelayTime = 0.5;
        ProgramPara.RunListModeIndex = 2;
        TestPara = MakeTestTable();
        for (int r = 0; r < 3; ++r)
            for (int c : {2, 5, 6, 7})
                TestPara.Rows[r].Cell[c] = FloatToCell(r + c + 0.5);
        BatteryTestPara = MakeBatteryTable();
        for (int k = 0; k < 3; ++k)
            BatteryTestPara.Rows[k] = {FloatToCell(k + 0.5), FloatToCell(k + 10.5)};
    }

    // A cell as the grid shows it: "%.3f" with the running separator.
    static QString FloatToCell(double value)
    {
        return QString::number(value, 'f', 3).replace(QLatin1Char('.'), SysDecimal);
    }

    // Writes every section the way the running program does: each mode's program when it
    // was on show, the rest whole.
    static void StoreEverySection()
    {
        ASSERT_TRUE(WriteSystemParaChecked());
        ASSERT_TRUE(WriteHotKeyPara());
        ASSERT_TRUE(WriteDynamicPara());
        ASSERT_TRUE(WriteScanPara());
        for (quint8 mode = ModeCV; mode <= ModeCW; ++mode) {
            ProgramTableMode = mode;
            ASSERT_TRUE(WriteProgramPara());
        }
        ASSERT_TRUE(WriteTestPara());
        ASSERT_TRUE(WriteBatteryTestPara());
        ASSERT_TRUE(WriteSysDecimalParaChecked());
    }

    static void ReadEverySection()
    {
        ReadSystemPara();
        ReadHotKeyPara();
        ReadDynamicPara();
        ReadScanPara();
        ReadProgramPara();
        ReadTestPara();
        ReadBatteryTestPara();
    }

    // Compares numbers; cell texts are compared as numbers under the running separator.
    static void ExpectSameSections(const SystemParaStru& system, quint8 mode, const HotKeyParaStru& hotKeys,
                                   const DynamicParaStru& dynamic, const ScanParaStru& scan,
                                   const ProgramParaStru& program, const TestParaStru& test,
                                   const BatteryTestParaStru& battery)
    {
        // The cell read must use the running separator; the cell written may use either.
        auto sameCell = [](const QString& got, const QString& want) {
            bool okGot = false, okWant = false;
            const double x = ParseCell(got, SysDecimal, &okGot);
            const double y = QLocale::c().toDouble(QString(want).replace(QLatin1Char(','), QLatin1Char('.')), &okWant);
            return okGot == okWant && (okGot ? x == y : got == want);
        };
        EXPECT_EQ(SystemPara.CommPort, system.CommPort);
        EXPECT_EQ(SystemPara.CommBaud, system.CommBaud);
        EXPECT_DOUBLE_EQ(SystemPara.CurveTrackRate, system.CurveTrackRate);
        EXPECT_DOUBLE_EQ(SystemPara.CV.PageUpDown, system.CV.PageUpDown);
        EXPECT_DOUBLE_EQ(SystemPara.CV.MAX, system.CV.MAX);
        EXPECT_EQ(LoadStatus.Mode, mode);
        EXPECT_EQ(HotKeyPara.HotKey, hotKeys.HotKey);
        EXPECT_EQ(DynamicPara.Value, dynamic.Value);
        EXPECT_EQ(DynamicPara.DynamicTrigger, dynamic.DynamicTrigger);
        for (int slot = 0; slot < ParaModeCount; ++slot) {
            EXPECT_DOUBLE_EQ(ScanPara.Mode[slot].Stop, scan.Mode[slot].Stop);
            EXPECT_DOUBLE_EQ(ScanPara.Mode[slot].Step, scan.Mode[slot].Step);
            const ProgramModeParaStru& got = ProgramPara.Mode[slot];
            const ProgramModeParaStru& want = program.Mode[slot];
            EXPECT_EQ(got.ProgramStepTotalIndex, want.ProgramStepTotalIndex);
            EXPECT_DOUBLE_EQ(got.SetFrom, want.SetFrom);
            EXPECT_DOUBLE_EQ(got.SetTo, want.SetTo);
            for (int n = 0; n <= want.ProgramStepTotalIndex; ++n) {
                EXPECT_TRUE(sameCell(got.GrdSet[n], want.GrdSet[n])) << got.GrdSet[n].toStdString() << " mode " << slot;
                EXPECT_TRUE(sameCell(got.GrdDelay[n], want.GrdDelay[n])) << got.GrdDelay[n].toStdString();
            }
        }
        EXPECT_DOUBLE_EQ(ProgramPara.DelayTime, program.DelayTime);
        EXPECT_EQ(ProgramPara.RunListModeIndex, program.RunListModeIndex);
        ExpectSameTestHeader(TestPara, test);
        for (int r = 0; r <= test.TestStepTotalIndex; ++r)
            for (int c : StoredTestColumns)
                EXPECT_TRUE(sameCell(TestPara.Rows[r].Cell[c], test.Rows[r].Cell[c])) << TestPara.Rows[r].Cell[c].toStdString();
        EXPECT_DOUBLE_EQ(BatteryTestPara.SafeVoltage, battery.SafeVoltage);
        EXPECT_DOUBLE_EQ(BatteryTestPara.CapVoltageStart, battery.CapVoltageStart);
        EXPECT_EQ(BatteryTestPara.TestStepTotal, battery.TestStepTotal);
        for (int k = 0; k < battery.TestStepTotal; ++k)
            for (int c = 0; c < 2; ++c)
                EXPECT_TRUE(sameCell(BatteryTestPara.Rows[k][c], battery.Rows[k][c])) << BatteryTestPara.Rows[k][c].toStdString();
    }

    static double ParseCell(const QString& text, const QString& decimal, bool* ok)
    {
        // Strictly the given separator: a cell left with the other one would be misread.
        if (text.contains(decimal == QLatin1String(".") ? QLatin1Char(',') : QLatin1Char('.'))) {
            *ok = false;
            return 0;
        }
        QString normal = text;
        normal.replace(decimal, QLatin1String("."));
        return QLocale::c().toDouble(normal, ok);
    }

    // Every number written in the file uses the given separator and PreSysDecimal says so.
    static void ExpectFileUsesSeparator(const QByteArray& bytes, char separator)
    {
        const QRegularExpression number(QStringLiteral("^-?\\d+([.,])\\d+(E-?\\d+)?$"));
        int numbers = 0;
        for (const QByteArray& line : Lines(bytes)) {
            const qsizetype equals = line.indexOf('=');
            if (equals < 0)
                continue;
            const QString key = QString::fromUtf8(line.left(equals));
            const QString value = QString::fromUtf8(line.mid(equals + 1));
            if (key == QLatin1String("PreSysDecimal")) {
                EXPECT_EQ(value, QString(QLatin1Char(separator)));
                continue;
            }
            const QRegularExpressionMatch match = number.match(value);
            if (!match.hasMatch())
                continue;
            ++numbers;
            EXPECT_EQ(match.captured(1), QString(QLatin1Char(separator))) << line.toStdString();
        }
        EXPECT_GT(numbers, 100);
    }
};

TEST_F(ConfigurationTest, SavedConfigurationRestoresEverySectionElsewhere)
{
    FillEverySection();
    StoreEverySection();
    const SystemParaStru system = SystemPara;
    const HotKeyParaStru hotKeys = HotKeyPara;
    const DynamicParaStru dynamic = DynamicPara;
    const ScanParaStru scan = ScanPara;
    const ProgramParaStru program = ProgramPara;
    const TestParaStru test = TestPara;
    const BatteryTestParaStru battery = BatteryTestPara;

    const QString par = Path(QStringLiteral("bench A.Par"));
    WriteBytes(par, "an older copy");
    ProgramTableMode = ModeCR;
    ASSERT_TRUE(SaveConfiguration(par));
    EXPECT_EQ(ReadBytes(par), IniBytes()) << "a byte copy, replacing the older one";

    // Another machine: its own, different configuration.
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    ResetSharedState();
    ResetFeatureParaState();
    IniPath = other.filePath(QStringLiteral("syscfg.ini"));
    WriteBytes(IniPath, "[SystemPara]\nCommPort=COM9\n[HotKeyPara]\nCV_HotKey1=7\n");
    ReadEverySection();
    ProgramTableMode = ModeCC;

    ASSERT_TRUE(OpenConfiguration(par));
    ReadBatteryTestPara();   // the battery window reads its section when it opens
    EXPECT_EQ(IniBytes(), ReadBytes(par));
    EXPECT_EQ(ProgramTableMode, 0) << "the opened file must not be overwritten by the old table";
    ExpectSameSections(system, ModeCR, hotKeys, dynamic, scan, program, test, battery);
}

TEST_F(ConfigurationTest, FailedOpenChangesNothing)
{
    WriteBytes(IniPath, "[HotKeyPara]\nCV_HotKey1=7\n");
    ReadHotKeyPara();
    ProgramTableMode = ModeCW;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.Par")));
    const QString blocker = Path(QStringLiteral("blocker"));
    WriteBytes(blocker, "x");
    // A named pipe is refused without waiting for a writer.
    const QString pipe = Path(QStringLiteral("pipe.Par"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& source : {Path(QStringLiteral("missing.Par")), Path(QStringLiteral("folder.Par")), pipe}) {
        EXPECT_FALSE(OpenConfiguration(source)) << source.toStdString();
        EXPECT_EQ(IniBytes(), QByteArray("[HotKeyPara]\nCV_HotKey1=7\n"));
        EXPECT_EQ(ProgramTableMode, ModeCW);
    }
    // Opening the main file itself copies nothing and re-reads it.
    ASSERT_TRUE(OpenConfiguration(IniPath));
    EXPECT_EQ(IniBytes(), QByteArray("[HotKeyPara]\nCV_HotKey1=7\n"));
    EXPECT_DOUBLE_EQ(HotKeyPara.HotKey[0][0], 7);
    // A target that cannot be written: the save reports it.
    EXPECT_FALSE(SaveConfiguration(blocker + QStringLiteral("/copy.Par")));
}

TEST_F(ConfigurationTest, SeparatorMigratesInBothDirections)
{
    struct Direction {
        const char* written;
        const char* running;
    };
    for (const Direction d : {Direction{",", "."}, Direction{".", ","}}) {
        SCOPED_TRACE(std::string(d.written) + " -> " + d.running);
        ResetSharedState();
        ResetFeatureParaState();
        IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
        QFile::remove(IniPath);

        // Written on a machine with the first separator.
        SysDecimal = PreSysDecimal = QString::fromUtf8(d.written);
        FillEverySection();
        StoreEverySection();
        ExpectFileUsesSeparator(IniBytes(), d.written[0]);
        const SystemParaStru system = SystemPara;
        const HotKeyParaStru hotKeys = HotKeyPara;
        const DynamicParaStru dynamic = DynamicPara;
        const ScanParaStru scan = ScanPara;
        ProgramParaStru program = ProgramPara;
        TestParaStru test = TestPara;
        BatteryTestParaStru battery = BatteryTestPara;

        // Started on a machine with the other one.
        ResetSharedState();
        ResetFeatureParaState();
        IniPath = dir.filePath(QStringLiteral("syscfg.ini"));
        ReadSysDecimalPara(QString(), QLocale(QString::fromUtf8(*d.running == ',' ? "de_DE" : "en_US")));
        ASSERT_EQ(PreSysDecimal, QString::fromUtf8(d.written));
        ASSERT_EQ(SysDecimal, QString::fromUtf8(d.running));
        ReadEverySection();
        ExpectSameSections(system, ModeCR, hotKeys, dynamic, scan, program, test, battery);

        // The shutdown rewrites every number with the running separator, the program tables
        // of the modes not on show and the battery section included.
        ProgramTableMode = ModeCV;
        ASSERT_TRUE(WriteParaAtShutdown());
        ExpectFileUsesSeparator(IniBytes(), d.running[0]);
        EXPECT_EQ(PreSysDecimal, SysDecimal);

        // The next start on the same machine reads the same values.
        ResetFeatureParaState();
        ReadPreSysDecimal();
        ReadEverySection();
        ExpectSameSections(system, ModeCR, hotKeys, dynamic, scan, program, test, battery);
    }
}

TEST_F(ConfigurationTest, SavedCopyAgreesWithItsSeparator)
{
    // A file from a "," machine, saved as a configuration on a "." machine: the copy must
    // not claim "." while holding "," numbers.
    SysDecimal = PreSysDecimal = QStringLiteral(",");
    FillEverySection();
    StoreEverySection();
    SysDecimal = QStringLiteral(".");
    ReadEverySection();

    const QString par = Path(QStringLiteral("copy.Par"));
    ASSERT_TRUE(SaveConfiguration(par));
    ExpectFileUsesSeparator(ReadBytes(par), '.');

    // And a copy from a "," machine opens correctly on a "." machine.
    WriteBytes(par, "[SystemPara]\nPreSysDecimal=,\nCurveTrackRate=0,25\n[HotKeyPara]\nCV_HotKey1=12,5\n");
    WriteBytes(IniPath, "[SystemPara]\nPreSysDecimal=.\n");
    SysDecimal = PreSysDecimal = QStringLiteral(".");
    ASSERT_TRUE(OpenConfiguration(par));
    EXPECT_EQ(PreSysDecimal, QStringLiteral(","));
    EXPECT_DOUBLE_EQ(SystemPara.CurveTrackRate, 0.25);
    EXPECT_DOUBLE_EQ(HotKeyPara.HotKey[0][0], 12.5);
}

TEST_F(ConfigurationTest, ShutdownInAFolderThatCannotBeWrittenFailsQuietly)
{
    // A file standing where the folder should be defeats even the super-user.
    const QString blocker = Path(QStringLiteral("program"));
    WriteBytes(blocker, "x");
    IniPath = blocker + QStringLiteral("/syscfg.ini");
    PreSysDecimal = QStringLiteral(",");
    SysDecimal = QStringLiteral(".");
    ProgramTableMode = ModeCC;
    EXPECT_FALSE(WriteParaAtShutdown());
    EXPECT_EQ(PreSysDecimal, QStringLiteral(",")) << "nothing was converted, so nothing may claim it";
    EXPECT_FALSE(SaveConfiguration(Path(QStringLiteral("copy.Par"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("copy.Par"))));
}

TEST_F(ConfigurationTest, ReadOnlyProgramFolder)
{
    if (RunningAsSuperUser())
        GTEST_SKIP() << "permission bits do not bind the super-user";
    ProgramTableMode = ModeCC;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // No syscfg.ini yet: nothing can be stored, nothing crashes.
    EXPECT_FALSE(WriteParaAtShutdown());
    EXPECT_FALSE(QFile::exists(IniPath));
    // With a writable syscfg.ini the settings are still kept, written in place.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    WriteBytes(IniPath, "[SystemPara]\nCommBaud=4800\n");
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    SystemPara.CommBaud = 19200;
    EXPECT_TRUE(WriteSystemParaChecked());
    EXPECT_EQ(IniFile(IniPath).ReadInteger(QStringLiteral("SystemPara"), QStringLiteral("CommBaud"), 0), 19200);
}

} // namespace
