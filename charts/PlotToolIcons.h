#pragma once
// Pictures of the plot tool strip's buttons, drawn in code (no image files to ship).

#include <QIcon>

// The icon of a PlotToolStrip::Tool value.
QIcon PlotToolIcon(int tool);
