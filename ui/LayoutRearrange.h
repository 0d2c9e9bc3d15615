#pragma once
// Helpers for panels that arrange their controls one way when wide and another when
// narrow.

#include <initializer_list>

class QLayout;
class QPushButton;

// Takes every item out of the layouts, so the controls can be placed again; the controls
// stay where they are until then, nested layouts are kept for placing again.
void EmptyLayouts(std::initializer_list<QLayout*> layouts);

// Lets buttons get narrower than the style's smallest button (in a narrow panel they then
// share the width they are given), or gives them back their normal minimum.
void SetButtonsShrinkable(std::initializer_list<QPushButton*> buttons, bool shrinkable);
