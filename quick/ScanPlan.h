#pragma once
// The arithmetic of the quick scan, as pure functions: whether a scan may start, how many
// set values it applies and how far apart, and the value of each step.

#include <QtGlobal>

enum class ScanRefusal { None, StartEqualsStop, StepTooSmall };

// Start and stop closer than 0.0001 are equal; a step of 0.0001 or less is no step.
ScanRefusal CheckScanPara(double start, double stop, double step);

struct ScanPlanStru {
    qint32 StepsTotal = 1;   // set values applied, start and stop included
    double StepDelta = 0;    // signed, divides the range evenly
};

// The step count rounds up and the delta is recomputed so that the steps divide the
// range evenly: 0 → 1 with step 0.3 gives 5 values 0.25 apart. Only for accepted values.
ScanPlanStru PlanScan(double start, double stop, double step);

// The set value of step `stepNow` (1-based), brought to 4 decimals: the stop value on the
// last step and whenever the arithmetic has passed it.
double ScanStepValue(qint32 stepNow, const ScanPlanStru& plan, double start, double stop);

// The timer interval of a delay in seconds: its whole milliseconds.
int ScanIntervalMs(double delaySeconds);
