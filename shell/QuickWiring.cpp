// The quick functions placed on the QuickSet page of the main window.
#include "shell/MainForm_unit.h"

#include "console/ConsoleView.h"
#include "quick/QuickSetPage.h"
#include "ui/MonitorPlot.h"

#include <QEvent>
#include <QFrame>
#include <QLayout>

namespace {

// Keeps a panel lying exactly over another widget of the same parent, in front of it,
// whenever that widget moves or changes size.
class OverlayPlacement : public QObject {
public:
    OverlayPlacement(QWidget* overlay, QWidget* under)
        : QObject(overlay)
        , overlay_(overlay)
        , under_(under)
    {
        under_->installEventFilter(this);
        // The widget may move with a frame between it and the overlay's parent.
        overlay_->parentWidget()->installEventFilter(this);
        Place();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || (watched == under_ && event->type() == QEvent::Move))
            Place();
        return QObject::eventFilter(watched, event);
    }

private:
    void Place()
    {
        overlay_->setGeometry(QRect(under_->mapTo(overlay_->parentWidget(), QPoint(0, 0)), under_->size()));
        overlay_->raise();
    }

    QWidget* overlay_;
    QWidget* under_;
};

} // namespace

void TMainForm::BuildQuickFunctions()
{
    // The I-V panel comes to the front over the lower monitor plot, where the curve has
    // room; it is shown and hidden as before (page, mode, its own buttons).
    if (QLayout* row = PanelVoltageScanIV->parentWidget() ? PanelVoltageScanIV->parentWidget()->layout() : nullptr)
        row->removeWidget(PanelVoltageScanIV);
    PanelVoltageScanIV->setParent(consoleView_);
    PanelVoltageScanIV->setStyleSheet(QStringLiteral(
        "QFrame#PanelVoltageScanIV{background:#1d2733;border:1px solid #3a4654;border-radius:4px;}"
        "QLabel#LabelVoltageScanIV{color:white;}"));
    PanelVoltageScanIV->hide();
    new OverlayPlacement(PanelVoltageScanIV, consoleView_->iPlotVRP);

    QuickSetPage::Panels panels{PanelHotKeyMain, PanelDynamicMain, PanelVoltageScanMain, PanelVoltageScanIV,
                                {consoleView_->iPlotCurrent, consoleView_->iPlotVRP}};
    quick_ = new QuickSetPage(link_, *console_, *this, panels, this);
}
