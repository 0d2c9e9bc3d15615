/*
 * Pure scan arithmetic in three stages: CheckScanPara screens the operator's values, and PlanScan
 * turns accepted values into a count and an even delta. ScanStepValue and ScanIntervalMs are then
 * used on each step and for the timer, with that plan.
 */
#include "quick/ScanPlan.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double Tolerance = 0.0001;
} // namespace

ScanRefusal CheckScanPara(double start, double stop, double step)
{
    if (std::fabs(stop - start) <= Tolerance)
        return ScanRefusal::StartEqualsStop;
    if (step <= Tolerance)
        return ScanRefusal::StepTooSmall;
    return ScanRefusal::None;
}

ScanPlanStru PlanScan(double start, double stop, double step)
{
    ScanPlanStru plan;
    // Adding 0.9999 rounds the quotient up unless it is within 0.0001 of a whole number: 0 → 1
    // with step 0.3 gives 3.3333 + 0.9999, truncated to 4 intervals.
    const double intervals = std::trunc(std::fabs(stop - start) / step + 0.9999);
    // Held inside the 32-bit count; such a scan would run for years anyway.
    const double limit = double(std::numeric_limits<qint32>::max() - 1);
    plan.StepsTotal = qint32(std::min(intervals, limit)) + 1;
    plan.StepDelta = plan.StepsTotal > 1 ? (stop - start) / (plan.StepsTotal - 1) : 0;
    return plan;
}

double ScanStepValue(qint32 stepNow, const ScanPlanStru& plan, double start, double stop)
{
    double value = double(stepNow - 1) * plan.StepDelta + start;
    const bool passed = plan.StepDelta >= 0 ? value > stop : value < stop;
    if (passed || stepNow >= plan.StepsTotal)
        value = stop;
    return std::trunc(value * 10000 + 0.5) / 10000;
}

int ScanIntervalMs(double delaySeconds)
{
    return int(std::trunc(delaySeconds * 1000));
}
