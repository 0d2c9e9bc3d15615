#pragma once
// Size and placement of the main window: its minimum size, where it goes and how large
// it is at the first start, and the share of the window each panel takes.

#include <QRect>
#include <QRectF>
#include <QSize>

// The smallest the main window may become.
inline constexpr QSize MainWindowMinimumSize{790, 560};

// The first normal geometry of the main window on a screen whose free area (without
// task bars and panels) is `available`: as large as the free area allows, never below
// the minimum size; placed at the free area's top-left corner on small screens (at most
// 1024 wide or 768 high) and centred on larger ones, always with its top-left corner on
// the screen. `frame` is what the window frame adds to each side (left, top, right,
// bottom), known once the window has been shown; before that a typical title bar is
// assumed.
QRect FirstStartGeometry(const QRect& available, const QSize& minimum = MainWindowMinimumSize,
                         const QMargins& frame = QMargins(1, 30, 1, 1));

// Lets a first start (no port in the parameter file) pick the first USB serial adapter,
// else the first port of the board, else /dev/ttyUSB0.
void InstallDefaultCommPort();

// A fraction rectangle of the window expressed as a fraction rectangle of a panel that
// itself covers `panel` of the window (both as fractions of the window).
QRectF FractionsWithin(const QRectF& window, const QRectF& panel);
