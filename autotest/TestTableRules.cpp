#include "autotest/TestTableRules.h"

#include "app/DataStru.h"
#include "app/Utils.h"

#include <cmath>
#include <limits>

namespace {
constexpr quint16 RegisterCC = 0x0A01;
constexpr quint16 RegisterCV = 0x0A03;
constexpr quint16 RegisterCW = 0x0A05;
constexpr quint16 RegisterCR = 0x0A07;
constexpr quint8 CommandCC = 1;
constexpr quint8 CommandCV = 2;
constexpr quint8 CommandCW = 3;
constexpr quint8 CommandCR = 4;
constexpr quint8 CommandShort = 26;
constexpr quint8 CommandInputOn = 42;
constexpr quint8 CommandInputOff = 43;

// Whole milliseconds of a delay cell, kept inside what a timer can take.
int DelayCellMs(const QString& delayText)
{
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
    QString text = QString::number(std::isfinite(value) ? value : 0.0, 'f', decimals);
    if (!SysDecimal.isEmpty() && SysDecimal != QLatin1String("."))
        text.replace(QLatin1Char('.'), SysDecimal);
    return text;
}

double TestCellValue(const QString& text)
{
    return StrToFloatLoose(text.trimmed());
}

double RampValue(double first, double last, int a, int b, int r)
{
    const int span = b - a;
    if (span == 0)
        return first;
    return first + (last - first) * double(r - a) / double(span);
}

TestStepPlan PlanTestStep(const QString& modeText, double setValue, bool inputOn)
{
    const QString mode = modeText.trimmed().toUpper();
    TestStepPlan plan;
    const bool off = mode == QLatin1String("OFF");
    if (!off && !inputOn)
        plan.writes.append({TestWrite::Command, 0, CommandInputOn, 0});
    plan.inputOnAfter = !off;
    auto floatWrite = [&](quint16 reg, quint8 code) { plan.writes.append({TestWrite::Float, reg, code, setValue}); };
    if (mode == QLatin1String("CC"))
        floatWrite(RegisterCC, CommandCC);
    else if (mode == QLatin1String("CR"))
        floatWrite(RegisterCR, CommandCR);
    else if (mode == QLatin1String("CW"))
        floatWrite(RegisterCW, CommandCW);
    else if (mode == QLatin1String("SHORT"))
        plan.writes.append({TestWrite::Command, 0, CommandShort, 0});
    else if (off)
        plan.writes.append({TestWrite::Command, 0, CommandInputOff, 0});
    else
        floatWrite(RegisterCV, CommandCV);   // "CV" and anything unknown
    return plan;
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
    return std::max(100, DelayCellMs(delayText));
}

int SingleStepWaitMs(const QString& delayText)
{
    return std::max(300, DelayCellMs(delayText));
}

int FirstPollAfterWriteMs(int holdMs)
{
    return holdMs <= 300 ? holdMs / 2 : 100;
}

QString CleanDatabaseName(const QString& typed)
{
    const QString name = typed.trimmed();
    return name.isEmpty() ? QStringLiteral("GoNG") : name;
}
