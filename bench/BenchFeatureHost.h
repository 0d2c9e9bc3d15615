#pragma once
// A main window for a feature under measurement that locks nothing and shows no
// progress: the benchmarks time the feature, not the window around it.

#include "control/FeatureHost.h"

class BenchFeatureHost : public FeatureHost {
public:
    void LockFormControls(bool, const QList<QWidget*>&) override {}
    void SetGaugeProgressPara(bool, double) override {}
};
