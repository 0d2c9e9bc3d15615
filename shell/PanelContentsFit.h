#pragma once
// Keeps the insides of the main window's panels readable when the window is small: the
// panels keep their shares of the window, and what they hold (fonts, margins, spacing,
// minimum sizes) shrinks with the window's height (or with its width, in a narrow window)
// down to a floor. Captions that still do not fit their width get a smaller font of their
// own. At the normal sizes (about 950 pixels high and 1200 wide and more) nothing changes.

class QSize;
class QWidget;

// Watches the client area and fits the panel contents whenever its size changes.
void InstallPanelContentsFit(QWidget* central);
// Fits the captions again after their texts changed (a language switch).
void RefitPanelContents(QWidget* central);

// The share of the normal sizes the contents get in a client area of this size (1 when
// it is high and wide enough).
double PanelContentScale(const QSize& client);
