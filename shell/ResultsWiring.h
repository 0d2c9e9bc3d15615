#pragma once
// The main window's way to the stored results: two buttons in its top row that open the
// Go/NoGo and the battery result query windows. The test pages open the same windows from
// their own report buttons.

class TMainForm;
class QBoxLayout;

void AddResultQueryButtons(TMainForm& form, QBoxLayout& row);
