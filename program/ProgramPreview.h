#pragma once
// The preview of a LIST program: one point per step at the step's start time, the
// program drawn as the load runs it (each value held for its delay, the last one too),
// and the axis ranges that frame them.

#include <QPointF>
#include <QVector>
#include <limits>

class ProgramTableModel;

struct ProgramPreviewData {
    QVector<QPointF> points;   // (start time of the step in s, set value)
    // The program as steps, in table order: each step's value at its start and at its
    // end (the next step's start; for the last step its start plus its delay).
    QVector<QPointF> outline;
    // Axis ranges; meaningful only when there are points.
    double xMinimum = 0;
    double xSpan = 0;
    double yMinimum = 0;
    double ySpan = 0;
};

// Step r starts at the sum of the delays of the steps before it; cells are read as
// numbers the tolerant way (unreadable texts count as 0). Each axis has the span
// (largest − smallest) × 1.1 + 1; X runs from the first step's start, Y has the extra
// room shared below the smallest value and above the largest. The X span grows by the
// same rule when the last step's hold would end outside it. Set values above
// `setMaximum` (the mode's maximum) show as the maximum the load is given.
ProgramPreviewData BuildProgramPreview(const ProgramTableModel& model,
                                       double setMaximum = std::numeric_limits<double>::infinity());
