#pragma once
// The main window's way to the stored results: two buttons in its top row that open the
// Go/NoGo and the battery result query windows. The test pages open the same windows from
// their own report buttons.

#include <QList>

class TMainForm;
class QBoxLayout;
class QWidget;

// Adds the buttons to the row and returns them, for the window's lock list.
QList<QWidget*> AddResultQueryButtons(TMainForm& form, QBoxLayout& row);
