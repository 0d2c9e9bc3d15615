#pragma once
// The query window of the Go/NoGo test results (folder Test, table TestGoNG).

#include "results/ResultQueryForm.h"

class TQueryAutoTestForm : public ResultQueryForm {
    Q_OBJECT
public:
    explicit TQueryAutoTestForm(const QString& programFolder, QWidget* parent = nullptr)
        : ResultQueryForm(ResultKind::AutoTest, programFolder, parent) {}
};
