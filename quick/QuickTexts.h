#pragma once
// Texts of the quick functions that are built from stored values (hotkey captions, the
// dynamic settings' row text) and the messages they show, in the interface language of
// the moment.

#include "app/FeatureParaStru.h"

#include <QString>

// A hotkey's caption: the value in the shortest general decimal form with the system
// separator, a space and the unit of the mode ("0 A", "12.5 V", "3 Oh").
QString HotKeyCaption(double value, int mode);

// A dynamic setting (0..2) as its button and row show it: LevelA "A ", WidthA "ms ",
// Rising "ms ", LevelB "A ", WidthB "ms ", Falling "ms" run together.
QString DynamicSettingText(const DynamicParaStru& para, int set);

// The text of the interface language now in use (0 Chinese, otherwise English).
QString InLanguage(const char* chinese, const char* english);

// Messages of the quick functions.
QString InputOffConfirmText();
QString ScanStartEqualsStopText();
QString ScanStepTooSmallText();
