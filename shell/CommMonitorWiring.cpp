// The communication window joined to the main window: a click on the TX or RX lamp or on
// the link's status text, or Ctrl+Shift+M, opens it; hovering over them shows the main
// counters. The window is made on its first opening and kept (hidden when closed); the
// link's monitor counts from the program's start.
#include "app/DataStru.h"
#include "link/LinkMonitor.h"
#include "linkmonitor/CommMonitorForm.h"
#include "shell/MainForm_unit.h"
#include "ui/Lamp.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QMouseEvent>

namespace {
// Opens the window on a left click and fills the tooltip with the counters of the moment
// (so nothing is computed while nobody looks).
class CommMonitorOpener : public QObject {
public:
    CommMonitorOpener(TMainForm* form, LoadLink& link) : QObject(form), form_(form), link_(link) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            form_->OpenCommMonitor();
            return true;
        }
        if (event->type() == QEvent::ToolTip)
            widget->setToolTip(CommStatusToolTip(LinkMonitor::Of(link_).statistics(), UILanguage));
        return false;
    }

private:
    TMainForm* form_;
    LoadLink& link_;
};
} // namespace

void TMainForm::BuildCommMonitorEntry()
{
    // The link is watched from the program's start, so the window shows the whole run.
    LinkMonitor::Of(link_);
    auto* opener = new CommMonitorOpener(this, link_);
    for (QWidget* widget : std::initializer_list<QWidget*>{LabelStatusBarComm, iLedTX, iLedRX}) {
        widget->installEventFilter(opener);
        widget->setCursor(Qt::PointingHandCursor);
    }
    auto* open = new QAction(this);
    open->setObjectName(QStringLiteral("ActionCommMonitor"));
    open->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    connect(open, &QAction::triggered, this, &TMainForm::OpenCommMonitor);
    addAction(open);
}

void TMainForm::OpenCommMonitor()
{
    if (!CommMonitorForm) {
        CommMonitorForm = new TCommMonitorForm(LinkMonitor::Of(link_), this);
        CommMonitorForm->ChangeLanguage(UILanguage);
    }
    CommMonitorForm->show();
    CommMonitorForm->raise();
    CommMonitorForm->activateWindow();
}
