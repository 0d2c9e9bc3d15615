#pragma once
// What the chart window shows for the plot it was opened from: which curves, legend
// rows and value axes, whether the curve check boxes are offered, which channel the
// X-Y cursor measures and which axis the grid follows. A pure decision, so it is
// tested without a window.

#include <array>

// 0 = opened from the current plot, 1 = from the voltage/resistance/power plot.
extern int DisplayPlotKind;

struct DisplayPlotView {
    std::array<bool, 4> channelShown{};   // current, voltage, resistance, power
    std::array<bool, 4> axisShown{};
    bool checkBoxesShown = false;
    int cursorXYChannel = 0;
    int gridChannel = 0;
};

// `ticked` are the voltage, resistance and power boxes; `cursorXYChannel` is where the
// X-Y cursor stands now (kept when no curve of the kind is ticked).
DisplayPlotView DisplayPlotViewFor(int displayPlotKind, const std::array<bool, 3>& ticked, int cursorXYChannel);

// The channel a click on curve `index` attaches cursors 1 and 3 to.
int CursorChannelForClick(int index);
