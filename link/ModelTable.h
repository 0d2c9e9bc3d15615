#pragma once
// The models of the load family: the code a load reports for itself, its designation
// and its ratings. The ratings bound the limits the operator may set.

#include <QString>

struct ModelRating {
    QString Name;      // empty for a code the table does not know
    double Voltage;    // V
    double Current;    // A
    double Power;      // W
};

// Designation and ratings of a model code; an unknown code gives an empty name and
// 150 V / 30 A / 200 W.
ModelRating LookUpModel(int code);

// Puts the model of `code` into LoadStatus.ModelName and SystemPara.RatedVoltage,
// RatedCurrent and RatedPower.
void SetCVCCCWLimit(int code);
