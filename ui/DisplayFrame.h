#pragma once
// The pace at which live readouts, lamps and labels are drawn: at most one frame every
// 40 ms (25 a second), whatever the rate of the readings behind them. A widget whose
// state changed asks for the next frame; however often its state changes before then,
// it is drawn once, with the state of that moment. No timer runs while nothing waits.
// While readings wake the program anyway, a frame is drawn in one of those wakes rather
// than in a wake of its own (up to a few milliseconds past its time).

#include <QObject>
#include <functional>

class QLabel;
class QString;

namespace DisplayFrame {

constexpr int IntervalMs = 40;

// Runs `draw` at the next frame, unless `owner` has been destroyed by then. The caller
// asks once per frame (it keeps its own "already asked" flag).
void Request(QObject* owner, std::function<void()> draw);

// Shows `text` on the label at the next frame; a newer text given before then replaces it.
void SetLabelText(QLabel* label, const QString& text);

// Runs what waits for the next frame now.
void Flush();

// How many frames have been drawn since the program started (for tests and benchmarks).
quint64 FramesDrawn();
// How many of them woke the program by their own timer; the others were drawn in a wake
// that came anyway (the load's readings), just before the program went to sleep again.
quint64 FramesDrawnOnTheirOwnWake();

} // namespace DisplayFrame
