#pragma once
// In-memory records of the feature sections of the parameter file (hotkeys, dynamic mode,
// quick scan, LIST programs, automatic test, battery test). The windows show and edit
// these records; the routines of FeatureParaFiles.h move them to and from the file.
// Per-mode tables are indexed by slot 0..3 = CV, CC, CR, CW.

#include <QString>

#include <array>

constexpr int ParaModeCount = 4;

// Slot 0..3 of an operating mode 1..4 (CV, CC, CR, CW); -1 for any other value.
int ModeSlot(int mode);
// Key prefix of a slot: "CV_", "CC_", "CR_", "CW_".
QString ModeKeyPrefix(int slot);

struct HotKeyParaStru {
    static constexpr int KeysPerMode = 8;
    // [slot][hotkey 0..7]
    std::array<std::array<double, KeysPerMode>, ParaModeCount> HotKey{};
};

// Parameters of a dynamic setting, in the order of the table.
enum DynamicParaIndex { DynamicLevelA, DynamicWidthA, DynamicRising, DynamicLevelB, DynamicWidthB, DynamicFalling };

struct DynamicParaStru {
    static constexpr int ParamCount = 6;
    static constexpr int SetCount = 3;
    // Parameter-major: [DynamicParaIndex][setting 0..2].
    std::array<std::array<double, SetCount>, ParamCount> Value{};
    qint32 DynamicTrigger = 0;   // 0 continuous, 1 pulse, 2 toggle
};

struct ScanModeParaStru {
    double Start = 0;
    double Stop = 1;
    double Step = 0.1;
    double Delay = 1;   // seconds between steps
};

struct ScanParaStru {
    std::array<ScanModeParaStru, ParaModeCount> Mode{};
};

constexpr int MaxProgramSteps = 200;

// LIST program of one mode; the step texts are kept exactly as the grid shows them.
struct ProgramModeParaStru {
    qint32 ProgramStepTotalIndex = 0;   // number of steps minus 1 (0..199)
    qint32 EditStepFromIndex = 0;
    qint32 EditStepToIndex = 0;
    bool CheckSet = true;
    double SetFrom = 5;
    double SetTo = 5;
    std::array<QString, MaxProgramSteps> GrdSet;     // step n at index n - 1
    std::array<QString, MaxProgramSteps> GrdDelay;
};

struct ProgramParaStru {
    std::array<ProgramModeParaStru, ParaModeCount> Mode;
    // Run options shared by all modes.
    bool CheckDelay = true;
    double DelayTime = 1;
    qint32 RunListModeIndex = 0;   // 0 single step, 1 continuous, 2 loop
};

constexpr int MaxTestSteps = 200;
constexpr int TestGridColumns = 9;
// Grid columns of the test table that the file stores; 4 (actual value) and 8 (pass) are
// results and stay in memory only. Column 0 is the step number.
constexpr std::array<int, 6> StoredTestColumns{1, 2, 3, 5, 6, 7};

struct TestRowStru {
    std::array<QString, TestGridColumns> Cell;   // by grid column
};

struct TestParaStru {
    qint32 TestStepTotalIndex = 0;   // number of steps minus 1 (0..199)
    qint32 EditStepFromIndex = 0;
    qint32 EditStepToIndex = 0;
    bool CheckTestMode = true;
    qint32 TestModeIndex = 0;        // 0..5: CV, CC, CR, CW, SHORT, OFF
    bool CheckSet = true;
    double SetFrom = 1;
    double SetTo = 1;
    bool CheckMAX = true;
    double MAXFrom = 1;
    double MAXTo = 1;
    bool CheckMIN = true;
    double MINFrom = 0;
    double MINTo = 0;
    bool CheckTestType = true;
    qint32 TestTypeIndex = 0;        // 0..3: V, C, R, W
    bool CheckDelay = true;
    double DelayTime = 1;
    QString TestDBName = QStringLiteral("GoNG");
    bool CheckAutoTestRepeat = false;
    std::array<TestRowStru, MaxTestSteps> Rows;   // step n at index n - 1
};

// The battery step table is cut to this many rows when read and written.
constexpr int MaxBatterySteps = 200;

struct BatteryTestParaStru {
    double SafeVoltage = 0;
    qint32 RunTimeH = 0;       // 0..99
    qint32 RunTimeM = 0;       // 0..59
    qint32 RunTimeS = 0;       // 0..59
    double RunCapacity = 0;
    bool CheckSafeVoltage = true;
    bool CheckRunTime = false;
    bool CheckRunCapacity = false;
    bool CheckSaveTime = true;
    bool CheckSaveStartVoltage = false;
    qint32 SaveTimeRate = 1;   // seconds, 1..86400
    QString TestDBName = QStringLiteral("Sample1");
    qint32 TestStepTotal = 1;  // 1..MaxBatterySteps
    bool CheckTestRepeat = true;
    qint32 RunTimeTotal = 0;   // RunTimeH * 3600 + RunTimeM * 60 + RunTimeS
    bool CheckCapacitor = false;
    double CapVoltageStart = 45;
    double CapVoltageStop = 20;
    // Step k at index k - 1: column 0 the current (A), column 1 the duration (s), as texts.
    std::array<std::array<QString, 2>, MaxBatterySteps> Rows;
};

extern HotKeyParaStru HotKeyPara;
extern DynamicParaStru DynamicPara;
extern ScanParaStru ScanPara;
extern ProgramParaStru ProgramPara;
extern TestParaStru TestPara;
extern BatteryTestParaStru BatteryTestPara;

// Puts every feature record back to its defaults (start of the program, and tests).
void ResetFeatureParaState();
