#pragma once
// What the features on the main window's pages (quick functions, LIST programs, tests)
// ask of the main window. The main window implements it; a feature never includes the
// main window itself.

#include <QList>

class QWidget;

class FeatureHost {
public:
    virtual ~FeatureHost() = default;
    // Enables or disables the window's working controls, except the ones to keep.
    virtual void LockFormControls(bool enable, const QList<QWidget*>& keep = {}) = 0;
    // The one progress gauge of the main window: shown or hidden, at a fraction 0 … 1.
    virtual void SetGaugeProgressPara(bool visible, double fraction) = 0;
};
