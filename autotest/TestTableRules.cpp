/*
 * Implements the Go/NoGo decisions as functions of their arguments and of the global SysDecimal.
 * They cover formatting and parsing cell numbers, the check that a step can run and its message,
 * the batch ramp, turning a step's mode into load writes, and the timing values of a run.
 * TestStepValueMode derives its mode from PlanTestStep, so the set-value clamp and the writes
 * agree on unknown modes.
 */
#include "autotest/TestTableRules.h"

#include "app/DataStru.h"
#include "app/Utils.h"
#include "link/codec/LoadCommands.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Whole milliseconds of a delay cell, kept inside what a timer can take.
int DelayCellMs(const QString& delayText)
{
    // Seconds become whole milliseconds, rounded down: a delay of 1.2345 s gives 1234. The negated
    // test also sends NaN to 0, and the cap keeps huge delays from overflowing int.
    const double ms = std::floor(TestCellValue(delayText) * 1000.0);
    if (!(ms > 0))
        return 0;
    return ms > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(ms);
}
} // namespace

const QStringList& TestModeItems()
{
    static const QStringList items{QStringLiteral("CV"), QStringLiteral("CC"), QStringLiteral("CR"),
                                   QStringLiteral("CW"), QStringLiteral("SHORT"), QStringLiteral("OFF")};
    return items;
}

const QStringList& TestItemItems()
{
    static const QStringList items{QStringLiteral("V"), QStringLiteral("C"), QStringLiteral("R"), QStringLiteral("W")};
    return items;
}

bool IsTypedTestColumn(int column)
{
    return column == TestColSet || column == TestColMax || column == TestColMin || column == TestColDelay;
}

QString TestCellNumber(double value, int decimals)
{
    // Infinite or NaN values print as 0. The point that 'f' formatting produces is then swapped
    // for the system separator, so 2.5 with "," becomes "2,500".
    QString text = QString::number(std::isfinite(value) ? value : 0.0, 'f', decimals);
    if (!SysDecimal.isEmpty() && SysDecimal != QLatin1String("."))
        text.replace(QLatin1Char('.'), SysDecimal);
    return text;
}

double TestCellValue(const QString& text)
{
    return StrToFloatLoose(text.trimmed());
}

bool TestCellIsNumber(const QString& text)
{
    // What TestCellValue() reads: the text up to its last digit or decimal point.
    QString number = text.trimmed();
    // Trailing text such as a unit is chopped back to the last digit or point, so "1.5 V" becomes
    // "1.5". A trailing comma is chopped too, but one inside the number stays.
    while (!number.isEmpty() && !number.back().isDigit() && number.back() != QLatin1Char('.'))
        number.chop(1);
    bool ok = false;
    ParseDecimalText(number, SysDecimal, &ok);
    return ok;
}

std::optional<TestCellProblem> UnrunnableTestCell(int step, const std::array<QString, 9>& cells)
{
    const auto problem = [&](int column) { return TestCellProblem{step, column, cells[size_t(column)]}; };
    const QString mode = cells[TestColMode].trimmed().toUpper();
    // Checks run in column order (mode, set, item, max, min, delay), so the leftmost bad cell is
    // reported; the actual and pass columns are never checked.
    if (!TestModeItems().contains(mode))
        return problem(TestColMode);
    // SHORT and OFF carry no set value, so their set cell may hold anything.
    if (TestStepValueMode(mode) != 0 && !TestCellIsNumber(cells[TestColSet]))
        return problem(TestColSet);
    if (!TestItemItems().contains(cells[TestColItem].trimmed().toUpper()))
        return problem(TestColItem);
    for (const int column : {TestColMax, TestColMin, TestColDelay})
        if (!TestCellIsNumber(cells[size_t(column)]))
            return problem(column);
    return std::nullopt;
}

QString TestCellProblemText(const TestCellProblem& problem, quint8 language)
{
    // Language 0 selects Chinese; any other value gives English.
    const bool chinese = language == 0;
    const char* const names[][2] = {
        {"Test Mode", "工作模式"}, {"Set Value", "设置值"}, {"Meas. Item", "测量项"}, {"Actual Value", "实际值"},
        {"Max Value", "最大值"},  {"Min Value", "最小值"}, {"Delay(S)", "延时(S)"},
    };
    // The column is clamped into Mode … Delay and shifted to index the names table: column 5 gives
    // index 4, "Max Value".
    const int nameIndex = std::clamp(problem.column, int(TestColMode), int(TestColDelay)) - TestColMode;
    const QString column = QString::fromUtf8(names[nameIndex][chinese ? 1 : 0]);
    if (problem.text.trimmed().isEmpty())
        return chinese ? QStringLiteral("步骤 %1 无法运行：“%2”单元格为空。").arg(problem.step).arg(column)
                       : QStringLiteral("Step %1 cannot run: its \"%2\" cell is empty.").arg(problem.step).arg(column);
    QString why;
    if (problem.column == TestColMode)
        why = chinese ? QStringLiteral("不是工作模式（CV、CC、CR、CW、SHORT 或 OFF）")
                      : QStringLiteral("which is not a mode (CV, CC, CR, CW, SHORT or OFF)");
    else if (problem.column == TestColItem)
        why = chinese ? QStringLiteral("不是测量项（V、C、R 或 W）") : QStringLiteral("which is not a measured item (V, C, R or W)");
    else
        why = chinese ? QStringLiteral("不是数字") : QStringLiteral("which is not a number");
    return chinese ? QStringLiteral("步骤 %1 无法运行：“%2”单元格为“%3”，%4。").arg(problem.step).arg(column, problem.text, why)
                   : QStringLiteral("Step %1 cannot run: its \"%2\" cell holds \"%3\", %4.")
                         .arg(problem.step)
                         .arg(column, problem.text, why);
}

double RampValue(double first, double last, int a, int b, int r)
{
    const int span = b - a;
    // Equal ends would divide by zero, so a one-row range takes the first value. Otherwise the
    // ramp is linear: first 1, last 3, a 5, b 3, r 4 gives 1 + 2 × (−1)/(−2) = 2.
    if (span == 0)
        return first;
    return first + (last - first) * double(r - a) / double(span);
}

TestStepPlan PlanTestStep(const QString& modeText, double setValue, bool inputOn)
{
    const QString mode = modeText.trimmed().toUpper();
    TestStepPlan plan;
    const bool off = mode == QLatin1String("OFF");
    // An input that is off is switched on before any mode but OFF. With "cc", 2.0 and the input
    // off, the plan is InputOn, then the CC set-value write with ActivateCC, and inputOnAfter is
    // true.
    if (!off && !inputOn)
        plan.writes.append({TestWrite::Command, 0, LoadCommand::InputOn, 0});
    plan.inputOnAfter = !off;
    auto floatWrite = [&](quint16 reg, quint8 code) { plan.writes.append({TestWrite::Float, reg, code, setValue}); };
    if (mode == QLatin1String("CC"))
        floatWrite(LoadMap::RegSetCC, LoadCommand::ActivateCC);
    else if (mode == QLatin1String("CR"))
        floatWrite(LoadMap::RegSetCR, LoadCommand::ActivateCR);
    else if (mode == QLatin1String("CW"))
        floatWrite(LoadMap::RegSetCW, LoadCommand::ActivateCW);
    else if (mode == QLatin1String("SHORT"))
        plan.writes.append({TestWrite::Command, 0, LoadCommand::ShortCircuitOn, 0});
    else if (off)
        plan.writes.append({TestWrite::Command, 0, LoadCommand::InputOff, 0});
    else
        floatWrite(LoadMap::RegSetCV, LoadCommand::ActivateCV);   // "CV" and anything unknown
    return plan;
}

int TestStepValueMode(const QString& modeText)
{
    const QString mode = modeText.trimmed().toUpper();
    if (mode == QLatin1String("SHORT") || mode == QLatin1String("OFF"))
        return 0;
    // With the input on, the first write is the mode's own float write, whose register
    // ModeOfSetValueRegister turns into a mode. SHORT and OFF return earlier, since their only
    // write is a command with register 0.
    return ModeOfSetValueRegister(PlanTestStep(mode, 0, true).writes.value(0).reg);
}

double ReadingForItem(const QString& itemText, double voltage, double current, double resistance, double power)
{
    const QString item = itemText.trimmed().toUpper();
    if (item == QLatin1String("C"))
        return current;
    if (item == QLatin1String("R"))
        return resistance;
    if (item == QLatin1String("W"))
        return power;
    return voltage;
}

bool TestStepPasses(double reading, double maxLimit, double minLimit)
{
    return FloatInRange(reading, maxLimit, minLimit);
}

int RunHoldMs(const QString& delayText)
{
    // A 0.05 s delay gives 50 ms, which is raised to 100; a 2 s delay gives 2000.
    return std::max(100, DelayCellMs(delayText));
}

int SingleStepWaitMs(const QString& delayText)
{
    return std::max(300, DelayCellMs(delayText));
}

int FirstPollAfterWriteMs(int holdMs)
{
    // A 200 ms hold polls after 100 ms, a 300 ms hold after 150, and anything longer after 100.
    return holdMs <= 300 ? holdMs / 2 : 100;
}

QString CleanDatabaseName(const QString& typed)
{
    const QString name = typed.trimmed();
    return name.isEmpty() ? QStringLiteral("GoNG") : name;
}
