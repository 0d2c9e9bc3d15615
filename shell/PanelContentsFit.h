#pragma once
// Keeps the insides of the main window's panels readable when the window is small: the
// panels keep their shares of the window, and what they hold (fonts, margins, spacing,
// minimum sizes) shrinks with the window's height down to a floor. Captions that still
// do not fit their width get a smaller font of their own. At the normal sizes (about
// 950 pixels high and more) nothing changes.

class QWidget;

// Watches the client area and fits the panel contents whenever its size changes.
void InstallPanelContentsFit(QWidget* central);
// Fits the captions again after their texts changed (a language switch).
void RefitPanelContents(QWidget* central);

// The share of the normal sizes the contents get at this client height (1 when high enough).
double PanelContentScale(int clientHeight);
