#pragma once
// The preview of a LIST program: one point per step at the step's start time, joined by
// straight lines, and the axis ranges that frame them.

#include <QPointF>
#include <QVector>

class ProgramTableModel;

struct ProgramPreviewData {
    QVector<QPointF> points;   // (start time of the step in s, set value)
    // Axis ranges; meaningful only when there are points.
    double xMinimum = 0;
    double xSpan = 0;
    double yMinimum = 0;
    double ySpan = 0;
};

// Step r starts at the sum of the delays of the steps before it; cells are read as
// numbers the tolerant way (unreadable texts count as 0). Each axis runs from the
// smallest value with the span (largest − smallest) × 1.1 + 1.
ProgramPreviewData BuildProgramPreview(const ProgramTableModel& model);
