/*
 * Decides the chart view from the plot kind: kind 1 offers the check boxes and shows the ticked
 * voltage, resistance and power channels, and any other kind shows current alone.
 */
#include "charts/DisplayPlotView.h"

int DisplayPlotKind = 0;

DisplayPlotView DisplayPlotViewFor(int displayPlotKind, const std::array<bool, 3>& ticked, int cursorXYChannel)
{
    DisplayPlotView view;
    view.cursorXYChannel = cursorXYChannel;
    if (displayPlotKind == 1) {
        view.checkBoxesShown = true;
        for (int i = 0; i < 3; ++i) {
            view.channelShown[i + 1] = ticked[i];
            view.axisShown[i + 1] = ticked[i];
        }
        // The first ticked curve in the order voltage, resistance, power.
        for (int i = 0; i < 3; ++i) {
            if (ticked[i]) {
                view.cursorXYChannel = i + 1;
                break;
            }
        }
        view.gridChannel = 1;
        return view;
    }
    view.channelShown[0] = true;
    view.axisShown[0] = true;
    view.cursorXYChannel = 0;
    view.gridChannel = 0;
    return view;
}

int CursorChannelForClick(int index)
{
    // Clicks on curves 0 to 2 map to themselves; any other index, negative ones included, maps to
    // channel 3.
    return index >= 0 && index <= 2 ? index : 3;
}
