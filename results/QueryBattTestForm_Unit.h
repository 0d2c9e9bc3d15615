#pragma once
// The query window of the battery test results (folder Battery, table TestBattery).

#include "results/ResultQueryForm.h"

class TQueryBattTestForm : public ResultQueryForm {
    Q_OBJECT
public:
    explicit TQueryBattTestForm(const QString& programFolder, QWidget* parent = nullptr)
        : ResultQueryForm(ResultKind::Battery, programFolder, parent) {}
};
