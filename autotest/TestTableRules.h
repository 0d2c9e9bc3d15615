#pragma once
// Decisions of the Go/NoGo test as small pure functions: the choices of the mode and
// measured-item columns, how a step's mode becomes commands to the load, which reading a
// step judges and whether it passes, the batch ramp, and the number texts of the table
// and of the stored results.

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

// Grid columns of the test table.
enum TestColumn {
    TestColStep = 0,      // step number (fixed column)
    TestColMode = 1,      // "CV", "CC", "CR", "CW", "SHORT", "OFF"
    TestColSet = 2,       // set value, "%.3f"
    TestColItem = 3,      // measured item "V", "C", "R", "W"
    TestColActual = 4,    // measured value, "%.4f" (written by the run)
    TestColMax = 5,       // upper limit, "%.3f"
    TestColMin = 6,       // lower limit, "%.3f"
    TestColDelay = 7,     // delay in seconds, "%.3f"
    TestColPass = 8,      // "Pass" or "Fail" (written by the run)
};

// The items of the mode chooser and of the measured-item chooser, in list order.
const QStringList& TestModeItems();
const QStringList& TestItemItems();

// Columns whose cells the operator types into (numbers, checked after editing).
bool IsTypedTestColumn(int column);

// Number as a table cell shows it: `decimals` places with the system separator.
QString TestCellNumber(double value, int decimals);
// A cell read as a number (StrToFloatLoose): unreadable text counts as 0.
double TestCellValue(const QString& text);

// True when the cell holds a finite number as TestCellValue() reads it (trailing text such
// as a unit is left out); false for an empty cell, "abc", "nan", "inf".
bool TestCellIsNumber(const QString& text);

// A cell that keeps a step from running, found before anything goes to the load.
struct TestCellProblem {
    int step = 0;
    int column = 0;   // TestColMode, TestColSet, TestColItem, TestColMax, TestColMin or TestColDelay
    QString text;     // the cell as it stands
};
// The first cell of one step that keeps it from running: a mode that is none of
// TestModeItems() (any case), a set value of CV, CC, CR or CW, a limit or a delay that is
// no number (TestCellIsNumber), a measured item that is none of TestItemItems(). Nothing
// when the step can run. `cells` is indexed by TestColumn.
std::optional<TestCellProblem> UnrunnableTestCell(int step, const std::array<QString, 9>& cells);
// "Step 3 cannot run: its "Test Mode" cell holds "XX", which is not a mode (…)." in the
// language (0 Chinese, 1 English).
QString TestCellProblemText(const TestCellProblem& problem, quint8 language);

// Value of a batch ramp from `first` (row a) to `last` (row b) at row r.
double RampValue(double first, double last, int a, int b, int r);

// One write to the load.
struct TestWrite {
    enum Kind { Command, Float } kind = Command;
    quint16 reg = 0;     // Float: register of the set value
    quint8 code = 0;     // Command: the code; Float: the command that follows the value
    double value = 0;    // Float: the value
    bool operator==(const TestWrite&) const = default;
};

// What applying a step sends, given its mode text (any case) and set value and whether
// the input is on now: input on first for every mode but OFF when it is off, then the
// mode's writes. `inputOnAfter` is the input state the program records.
struct TestStepPlan {
    QVector<TestWrite> writes;
    bool inputOnAfter = false;
};
TestStepPlan PlanTestStep(const QString& modeText, double setValue, bool inputOn);
// The operating mode (1 CV, 2 CC, 3 CR, 4 CW) whose value a step writes, by its mode
// text (any case; anything unknown is CV, as applying it does); 0 for SHORT and OFF.
int TestStepValueMode(const QString& modeText);

// The reading a step judges by its measured item (any case): current for "C",
// resistance for "R", power for "W", voltage for anything else.
double ReadingForItem(const QString& itemText, double voltage, double current, double resistance, double power);

// A step passes when the reading lies between the two limits, both included, whichever
// of them is larger.
bool TestStepPasses(double reading, double maxLimit, double minLimit);

// Hold time of a run step and wait of a single step, in ms, from the delay cell: the
// whole part of seconds × 1000, at least 100 (run) or 300 (single step).
int RunHoldMs(const QString& delayText);
int SingleStepWaitMs(const QString& delayText);
// First poll after a run step's writes: half the hold when it is at most 300 ms, else 100.
int FirstPollAfterWriteMs(int holdMs);

// Database name as typed: spaces cut at both ends; an empty name becomes "GoNG". (The
// result store keeps any name inside its folder.)
QString CleanDatabaseName(const QString& typed);
