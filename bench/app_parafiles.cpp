// Speed and memory of the parameter files: the largest real syscfg.ini (four full LIST
// programs, a full test table, a full battery table), the start-up reads, the writes of a
// mode change and of the shutdown, and damaged or oversized files.
#include "app/ConfigurationFile.h"
#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "app/IniFile.h"
#include "app/SystemParaFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <functional>

namespace {

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is given in kilobytes, so dividing by 1024 yields megabytes; it is the
    // peak over the whole process so far, not the current size.
    return usage.ru_maxrss / 1024.0;
}

// Median of several runs, in milliseconds.
double TimeMs(const std::function<void()>& work, int runs = 9)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    // After sorting, the middle element is the median: index 4 of 9 runs, index 1 of 3; with an
    // even count the upper of the two middle values is taken.
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Fills every table to its maximum so the written file is the largest one these writers produce.
void FillFullTables()
{
    for (ProgramModeParaStru& mode : ProgramPara.Mode) {
        mode.ProgramStepTotalIndex = MaxProgramSteps - 1;
        for (int n = 0; n < MaxProgramSteps; ++n) {
            // Gives each step a distinct setting, e.g. n = 3 gives "0.375".
            mode.GrdSet[n] = QString::number(n * 0.125, 'f', 3);
            mode.GrdDelay[n] = QStringLiteral("1.000");
        }
    }
    TestPara.TestStepTotalIndex = MaxTestSteps - 1;
    for (TestRowStru& row : TestPara.Rows)
        row.Cell = {QString(), QStringLiteral("CC"), QStringLiteral("1.000"), QStringLiteral("V"), QString(),
                    QStringLiteral("12.000"), QStringLiteral("11.000"), QStringLiteral("0.500"), QString()};
    BatteryTestPara.TestStepTotal = MaxBatterySteps;
    for (auto& row : BatteryTestPara.Rows)
        row = {QStringLiteral("1.000"), QStringLiteral("60.000")};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Every writer and reader below works on this file inside the temporary folder, which is
    // removed when dir goes out of scope at the end of main.
    IniPath = dir.filePath(QStringLiteral("syscfg.ini"));

    FillFullTables();
    WriteSystemPara();
    WriteHotKeyPara();
    WriteDynamicPara();
    WriteScanPara();
    // ProgramTableMode is set before each call so the write happens once for each mode from ModeCV
    // to ModeCW.
    for (quint8 mode = ModeCV; mode <= ModeCW; ++mode) {
        ProgramTableMode = mode;
        WriteProgramPara();
    }
    WriteTestPara();
    WriteBatteryTestPara();
    WriteSysDecimalPara();
    {
        // Reads the finished file back only to report its size and line count.
        QFile f(IniPath);
        f.open(QIODevice::ReadOnly);
        const QByteArray bytes = f.readAll();
        std::printf("largest syscfg.ini: %lld bytes, %lld lines\n", static_cast<long long>(bytes.size()),
                    static_cast<long long>(bytes.count('\n')));
    }

    // Each of the nine runs reads the same file again, so the median is the cost of a full
    // start-up read.
    const double startReads = TimeMs([] {
        ReadSysDecimalPara();
        GetSysLanguage();
        ReadSystemPara();
        ReadHotKeyPara();
        ReadDynamicPara();
        ReadScanPara();
        ReadProgramPara();
        ReadTestPara();
    });
    std::printf("start-up reads (separator, language, 6 sections): %.2f ms\n", startReads);
    std::printf("ReadBatteryTestPara (200 steps): %.2f ms\n", TimeMs([] { ReadBatteryTestPara(); }));

    ProgramTableMode = ModeCC;
    int flip = 0;
    std::printf("WriteProgramPara, 200 steps changed (mode change): %.2f ms\n", TimeMs([&] {
                    // The counter gives every run a value different from the one stored by the
                    // previous run.
                    ProgramPara.Mode[1].GrdDelay[0] = QString::number(++flip);
                    WriteProgramPara();
                }));
    std::printf("WriteTestPara, 200 rows changed: %.2f ms\n", TimeMs([&] {
                    TestPara.Rows[0].Cell[7] = QString::number(++flip);
                    WriteTestPara();
                }));
    std::printf("shutdown writes, same separator: %.2f ms\n", TimeMs([] { WriteParaAtShutdown(); }));
    std::printf("shutdown writes, separator changed (every section): %.2f ms\n", TimeMs([] {
                    // A previous separator of "," that differs from the current one makes the
                    // shutdown rewrite every section, as the label says.
                    PreSysDecimal = QStringLiteral(",");
                    WriteParaAtShutdown();
                }));
    const QString par = dir.filePath(QStringLiteral("copy.Par"));
    std::printf("SaveConfiguration: %.2f ms\n", TimeMs([&] { SaveConfiguration(par); }));
    std::printf("OpenConfiguration: %.2f ms\n", TimeMs([&] { OpenConfiguration(par); }));

    // The same 400 program keys written one save each, as plain key-by-key writes would.
    std::printf("400 keys saved one by one (no batch): %.2f ms\n", TimeMs([&] {
                    // One parse of the file, then 400 writes; only 3 runs because each write saves
                    // on its own.
                    IniFile ini(IniPath);
                    ++flip;
                    for (int n = 1; n <= MaxProgramSteps; ++n) {
                        ini.WriteString(QStringLiteral("ProgramPara"), QStringLiteral("CW_GrdSet%1").arg(n), QString::number(flip));
                        ini.WriteString(QStringLiteral("ProgramPara"), QStringLiteral("CW_GrdDelay%1").arg(n), QString::number(flip));
                    }
                }, 3));

    // A file that collected 200 000 stray sections (about 2.7 MB): every routine that
    // reads the whole configuration must parse it once, not once per section.
    {
        const QString big = dir.filePath(QStringLiteral("big.ini"));
        // The copy keeps the real sections first, and the stray sections are appended after them.
        QFile::copy(IniPath, big);
        QFile f(big);
        f.open(QIODevice::Append);
        QByteArray stray;
        for (int i = 0; i < 200000; ++i)
            stray += "[Stray" + QByteArray::number(i) + "]\r\nKey=1\r\n";
        f.write(stray);
        f.close();
        const QString saved = IniPath;
        IniPath = big;
        std::printf("file with 200 000 sections: %lld bytes\n", static_cast<long long>(QFileInfo(big).size()));
        // Constructing the IniFile alone measures the cost of one parse.
        std::printf("  one parse (IniFile): %.1f ms\n", TimeMs([&] { IniFile ini(big); }, 3));
        std::printf("  start-up reads (separator, language, 6 sections, one parse): %.1f ms\n", TimeMs([] {
                        // The file is parsed once here and shared by the three calls that take it
                        // as an argument.
                        const IniFile file(IniPath);
                        ReadSysDecimalPara(file);
                        GetSysLanguage(file);
                        ReadAllParaSections(file);
                    }, 3));
        const QString bigPar = dir.filePath(QStringLiteral("big.Par"));
        QFile::copy(big, bigPar);
        std::printf("  OpenConfiguration: %.1f ms\n", TimeMs([&] { OpenConfiguration(bigPar); }, 3));
        // Makes the previous separator equal to the current one, so this shutdown measures the
        // same-separator path.
        PreSysDecimal = SysDecimal;
        std::printf("  shutdown writes: %.1f ms\n", TimeMs([] { WriteParaAtShutdown(); }, 3));
        IniPath = saved;
    }

    // Damaged and oversized files.
    const QString junk = dir.filePath(QStringLiteral("junk.ini"));
    // Each call replaces the junk file's contents, then times a parse plus one key lookup.
    auto loadTime = [&](const QByteArray& bytes) {
        QFile f(junk);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        f.close();
        return TimeMs([&] {
            IniFile ini(junk);
            (void)ini.ReadString(QStringLiteral("SystemPara"), QStringLiteral("CommPort"), QString());
        }, 3);
    };
    QByteArray manyKeys = "[ProgramPara]\n";
    // Adding keys stops once the text reaches MaxFileBytes - 32 bytes, so the file stays under the
    // size limit.
    for (int i = 0; manyKeys.size() < IniFile::MaxFileBytes - 32; ++i)
        manyKeys += "CV_GrdSet" + QByteArray::number(i) + "=1.000\n";
    std::printf("load 8 MB file of distinct keys (%lld lines): %.1f ms\n",
                static_cast<long long>(manyKeys.count('\n')), loadTime(manyKeys));
    // One byte less than MaxFileBytes, all newlines: the largest accepted file with nothing in it.
    std::printf("load 8 MB of blank lines: %.1f ms\n", loadTime(QByteArray(IniFile::MaxFileBytes - 1, '\n')));
    std::printf("load one 100 000-character line: %.2f ms\n", loadTime(QByteArray(100000, 'x')));
    // 64 MB is over MaxFileBytes, so this times how fast an oversized file is refused.
    std::printf("load oversized 64 MB file (refused): %.2f ms\n", loadTime(QByteArray(64 * 1024 * 1024, 'x')));
    std::printf("peak resident memory: %.1f MB\n", PeakRssMb());
    return 0;
}
