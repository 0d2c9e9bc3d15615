#pragma once
// The main window's part of a feature (FeatureHost), recording what the feature asks:
// the window lock with the controls it keeps, and the progress gauge.

#include "control/FeatureHost.h"

#include <QList>
#include <vector>

namespace testsupport {

class RecordingHost : public FeatureHost {
public:
    struct Lock {
        bool enable;
        QList<QWidget*> keep;
    };
    void LockFormControls(bool enable, const QList<QWidget*>& keep = {}) override
    {
        locks.push_back({enable, keep});
        locked = !enable;
        kept = keep;
        ++lockCalls;
    }
    void SetGaugeProgressPara(bool visible, double fraction) override
    {
        gaugeVisible = visible;
        gaugeFraction = fraction;
        gaugeFractions.push_back(fraction);
    }
    std::vector<Lock> locks;            // every call, oldest first
    bool locked = false;                // as the last call left the window
    QList<QWidget*> kept;               // the controls the last call kept usable
    int lockCalls = 0;
    bool gaugeVisible = false;
    double gaugeFraction = 0;
    std::vector<double> gaugeFractions; // every fraction shown, oldest first
};

} // namespace testsupport
