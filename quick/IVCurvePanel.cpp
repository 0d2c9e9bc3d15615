/*
 * Shows the captured I-V points as a plot inside a frame that also works as this panel's parent. A
 * header holds a bold title and Refresh, Print and Close buttons. Refresh sorts the first
 * IVPointCount entries of IVPoints by voltage in place and hands a copy to the plot. The curve
 * button toggles the frame and then refreshes, and a refresh does nothing while the frame is
 * hidden.
 */
#include "quick/IVCurvePanel.h"

#include "app/DataStru.h"
#include "app/Messages.h"
#include "quick/IVCurvePlot.h"
#include "quick/QuickControls.h"
#include "quick/QuickTexts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

IVCurvePanel::IVCurvePanel(QWidget* frame)
    : QWidget(frame)
    , frame_(frame)
{
    setObjectName(QStringLiteral("IVCurveContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    LabelVoltageScanIV = MakeNamedLabel(QStringLiteral("LabelVoltageScanIV"), this);
    QFont bold = LabelVoltageScanIV->font();
    bold.setBold(true);
    LabelVoltageScanIV->setFont(bold);
    header->addWidget(LabelVoltageScanIV);
    header->addStretch(1);
    // Buttons join the header in call order, so Refresh, Print and Close line up after the
    // stretch.
    auto makeButton = [this, header](QPushButton*& button, const char* name) {
        button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        header->addWidget(button);
    };
    makeButton(ButtonVoltageScanIVRefresh, "ButtonVoltageScanIVRefresh");
    makeButton(ButtonVoltageScanIVPrint, "ButtonVoltageScanIVPrint");
    makeButton(ButtonVoltageScanIVClose, "ButtonVoltageScanIVClose");
    column->addLayout(header);
    iPlotVoltageScanIV = new IVCurvePlot(this);
    column->addWidget(iPlotVoltageScanIV, 1);
    // A layout is put on the frame only if it has none; a frame that already has a layout must
    // place the panel itself.
    if (frame_ && !frame_->layout()) {
        auto* holder = new QVBoxLayout(frame_);
        holder->setContentsMargins(6, 6, 6, 6);
        holder->addWidget(this);
    }

    connect(ButtonVoltageScanIVRefresh, &QPushButton::clicked, this, &IVCurvePanel::ButtonVoltageScanIVRefreshClick);
    connect(ButtonVoltageScanIVPrint, &QPushButton::clicked, this, &IVCurvePanel::ButtonVoltageScanIVPrintClick);
    connect(ButtonVoltageScanIVClose, &QPushButton::clicked, this, &IVCurvePanel::ButtonVoltageScanIVCloseClick);
    retranslate();
}

bool IVCurvePanel::IsShown() const
{
    // isHidden tests only the frame's own hidden flag, so this is true even while an ancestor is
    // hidden.
    return frame_ && !frame_->isHidden();
}

void IVCurvePanel::ButtonVoltageScanIVCurveClick()
{
    // This toggles the frame first, so the refresh below runs only when the toggle has just shown
    // it.
    if (frame_)
        frame_->setVisible(frame_->isHidden());
    ButtonVoltageScanIVRefreshClick();
}

void IVCurvePanel::ButtonVoltageScanIVRefreshClick()
{
    if (!IsShown())
        return;
    // Refresh is disabled while the sort and plot update run.
    ButtonVoltageScanIVRefresh->setEnabled(false);
    // The captured points in voltage order. A stable sort keeps readings of equal voltage
    // in capture order; 10 001 points sort in about a millisecond, so the window never
    // waits on it.
    const qsizetype count = std::clamp<qsizetype>(IVPointCount, 0, IVPoints.size());
    std::stable_sort(IVPoints.begin(), IVPoints.begin() + count,
                     [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    iPlotVoltageScanIV->SetPoints(IVPoints.mid(0, count));
    // With no points the plot keeps its previous scale instead of rescaling to an empty set.
    if (count > 0)
        iPlotVoltageScanIV->ScaleToPoints();
    ButtonVoltageScanIVRefresh->setEnabled(true);
}

void IVCurvePanel::ButtonVoltageScanIVPrintClick()
{
    // Prints at high resolution in landscape, with the title as the document name.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setDocName(LabelVoltageScanIV->text());
    QPrintDialog dialog(&printer, window());
    dialog.setWindowTitle(InLanguage("打印", "Print"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A cancelled dialog returns quietly; only a failed PrintTo shows an error.
    if (!iPlotVoltageScanIV->PrintTo(printer))
        ShowMessage(MessageKind::Error, InLanguage("无法打印 I-V 曲线。", "The I-V curve could not be printed."));
}

void IVCurvePanel::ButtonVoltageScanIVCloseClick()
{
    // Hiding leaves IVPoints and the plot untouched, so reopening shows the same curve until the
    // next refresh.
    if (frame_)
        frame_->hide();
}

void IVCurvePanel::ChangeLanguage(quint8 language)
{
    Q_UNUSED(language);   // the installed translation decides the texts
    retranslate();
}

void IVCurvePanel::retranslate()
{
    LabelVoltageScanIV->setText(tr("I-V Curve"));
    ButtonVoltageScanIVRefresh->setText(tr("Refresh"));
    ButtonVoltageScanIVPrint->setText(tr("Print"));
    ButtonVoltageScanIVClose->setText(tr("Close"));
    // The plot's titles and context menu are translated here along with the header texts.
    iPlotVoltageScanIV->SetTitles(tr("I-V Curve"), tr("Voltage(V)"), tr("Current(A)"));
    iPlotVoltageScanIV->RetranslateMenu();
}

void IVCurvePanel::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}
