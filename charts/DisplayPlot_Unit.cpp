#include "charts/DisplayPlot_Unit.h"

#include "app/DataStru.h"
#include "charts/ChartChannelAccess.h"
#include "charts/ChartPlot.h"
#include "charts/PlotToolStrip.h"
#include "ui/Language.h"
#include "ui/ProportionalLayout.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QResizeEvent>
#include <algorithm>

namespace {

const char* const Context = "TDisplayPlotForm";

// The caption table of the window (English sources, Chinese in charts_zh_CN.ts).
const char* const CaptionWindow = QT_TRANSLATE_NOOP("TDisplayPlotForm", "Plot");
const char* const CaptionTitleCurrent = QT_TRANSLATE_NOOP("TDisplayPlotForm", "Current(A)");
const char* const CaptionTitleVRP = QT_TRANSLATE_NOOP("TDisplayPlotForm", "Voltage/Resistance/Power");
const char* const CaptionChannels[4] = {
    QT_TRANSLATE_NOOP("TDisplayPlotForm", "Current(A)"), QT_TRANSLATE_NOOP("TDisplayPlotForm", "Voltage(V)"),
    QT_TRANSLATE_NOOP("TDisplayPlotForm", "Resistance(Oh)"), QT_TRANSLATE_NOOP("TDisplayPlotForm", "Power(W)")};
const char* const CaptionAxes[4] = {
    QT_TRANSLATE_NOOP("TDisplayPlotForm", "Current Value (A)"), QT_TRANSLATE_NOOP("TDisplayPlotForm", "Voltage Value (V)"),
    QT_TRANSLATE_NOOP("TDisplayPlotForm", "Resistance Value (Oh)"), QT_TRANSLATE_NOOP("TDisplayPlotForm", "Power Value (W)")};
const char* const CaptionTime = QT_TRANSLATE_NOOP("TDisplayPlotForm", "Time(S)");
const char* const CaptionLegend[5] = {
    QT_TRANSLATE_NOOP("TDisplayPlotForm", "Curve"), QT_TRANSLATE_NOOP("TDisplayPlotForm", "               Value"),
    QT_TRANSLATE_NOOP("TDisplayPlotForm", "          Max"), QT_TRANSLATE_NOOP("TDisplayPlotForm", "          Min"),
    QT_TRANSLATE_NOOP("TDisplayPlotForm", "          Mean")};
const char* const CaptionCurves[3] = {QT_TRANSLATE_NOOP("TDisplayPlotForm", "Display Voltage"),
                                      QT_TRANSLATE_NOOP("TDisplayPlotForm", "Display Resistance"),
                                      QT_TRANSLATE_NOOP("TDisplayPlotForm", "Display Power")};
// The button closes the window (nothing is undone), and says so.
const char* const CaptionCancel = QT_TRANSLATE_NOOP("TDisplayPlotForm", "Close");

// Places of the controls, fractions of the client area.
const QRectF PlotPlace(0.02, 0.08, 0.96, 0.84);
const QRectF CancelPlace(0.88, 0.945, 0.1, 0.04);
const QRectF StripPlace(0.02, 0.01, 0.96, 0.06);
constexpr int CheckBoxWidth = 160;
// Pixels kept free between the check boxes and the edges of the data area.
constexpr int CheckBoxGap = 3;
const double CheckBoxTops[3] = {0.81, 0.84, 0.87};

} // namespace

TDisplayPlotForm::TDisplayPlotForm(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TDisplayPlotForm"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setSizeGripEnabled(true);
    setMinimumSize(640, 440);
    resize(1000, 700);
    setStyleSheet(QStringLiteral("TDisplayPlotForm{background:#DDE3EA;}"));

    layout_ = new ProportionalLayout(this);
    iPlotPower = new ChartPlot(this);
    iPlotPower->setObjectName(QStringLiteral("iPlotPower"));
    iPlotPower->setFocusPolicy(Qt::StrongFocus);
    layout_->addWidget(iPlotPower, PlotPlace);
    BuildToolStrip();
    connect(iPlotPower, &ChartPlot::channelClicked, this, &TDisplayPlotForm::iPlotPowerClickChannel);

    // The Cancel button covers its frame panel with an overhang, so the panel frames it.
    PanelCancel = new QFrame(this);
    PanelCancel->setObjectName(QStringLiteral("PanelCancel"));
    layout_->addWidget(PanelCancel, CancelPlace);
    ButtonCancel = new QPushButton(PanelCancel);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setDefault(true);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    QCheckBox** boxes[3] = {&CheckRadioBoxCurveVoltage, &CheckRadioBoxCurveResistance, &CheckRadioBoxCurvePower};
    const char* names[3] = {"CheckRadioBoxCurveVoltage", "CheckRadioBoxCurveResistance", "CheckRadioBoxCurvePower"};
    for (int i = 0; i < 3; ++i) {
        auto* box = new QCheckBox(this);
        box->setObjectName(QString::fromLatin1(names[i]));
        box->setChecked(true);
        box->setStyleSheet(QStringLiteral("QCheckBox{color:white;background:rgba(0,0,0,150);padding:1px 4px;}"));
        connect(box, &QCheckBox::toggled, this, [this, i](bool ticked) { CurveCheckBoxClick(i + 1, ticked); });
        *boxes[i] = box;
    }
    // The check boxes follow the data area when a replot has moved it (most replots of
    // the running curves leave it where it was).
    connect(iPlotPower, &QCustomPlot::afterLayout, this, [this] {
        if (DataAreaInWindow() != checkBoxesPlacedFor_)
            PlaceCheckBoxes();
    });
    setTabOrder(ToolStrip, iPlotPower);
    setTabOrder(iPlotPower, CheckRadioBoxCurveVoltage);
    setTabOrder(CheckRadioBoxCurveVoltage, CheckRadioBoxCurveResistance);
    setTabOrder(CheckRadioBoxCurveResistance, CheckRadioBoxCurvePower);
    setTabOrder(CheckRadioBoxCurvePower, ButtonCancel);

    ChangeLanguage(UILanguage);
}

void TDisplayPlotForm::BuildToolStrip()
{
    ToolStrip = new PlotToolStrip(iPlotPower, this);
    ToolStrip->setObjectName(QStringLiteral("PlotToolStrip"));
    layout_->addWidget(ToolStrip, StripPlace);
    ToolStrip->setChannelAccess(std::make_unique<ChartChannelAccess>(*iPlotPower));
    // Scroll and zoom move the X axis and all four value axes; auto scale fits the X
    // axis and the current axis only.
    ToolStrip->setModeAxes(iPlotPower->allAxes());
    ToolStrip->setFileFolder(QCoreApplication::applicationDirPath());
    ToolStrip->cursor(0)->setPointerFractions(0.5, 0.6);
    ToolStrip->cursor(1)->setPointerFractions(0.3, 0.4);
    ToolStrip->cursor(2)->setPointerFractions(0.6, 0.7);
    AttachCursor(0, ChartPlot::ChannelC);
    AttachCursor(1, ChartPlot::ChannelC);
    AttachCursor(2, ChartPlot::ChannelC);
    ToolStrip->setZoomToFitHandler([this] { iPlotPower->zoomToFit(); });
    ToolStrip->setResumeHandler([this] { iPlotPower->resumeTracking(); });
    // Clear empties the monitor plots too; open appends to what the chart holds, at any
    // time, without rescaling.
    ToolStrip->setClearHandler([this] { ClearAllData(); });
    ToolStrip->setClearBeforeOpen(false);
    ToolStrip->setAfterOpenHandler([this] { iPlotPower->redrawNow(); });
    connect(ToolStrip, &PlotToolStrip::viewChangedByUser, iPlotPower, &ChartPlot::stopTracking);
}

void TDisplayPlotForm::AttachCursor(int index, int channel)
{
    PlotCursor* cursor = ToolStrip->cursor(index);
    cursor->attachToChannel(channel);
    cursor->setDecimals(ChartPlot::TimeDecimals, ChartPlot::ValueDecimals(channel));
}

int TDisplayPlotForm::CursorChannel(int index) const
{
    return ToolStrip->cursor(index)->channel();
}

QString TDisplayPlotForm::Text(const char* source) const
{
    return TextInLanguage(language_, "charts_zh_CN", Context, source);
}

void TDisplayPlotForm::AddSample(double current, double voltage, double resistance, double power)
{
    iPlotPower->addSamples(current, voltage, resistance, power);
}

void TDisplayPlotForm::AddOutageGap(double x)
{
    if (iPlotPower->pointCount(ChartPlot::ChannelC) > 0)
        iPlotPower->addGap(ChartPlot::ChannelC, x);
    if (iPlotPower->pointCount(ChartPlot::ChannelV) > 0)
        for (int c : {ChartPlot::ChannelV, ChartPlot::ChannelR, ChartPlot::ChannelP})
            iPlotPower->addGap(c, x);
}

void TDisplayPlotForm::ResetPlotData()
{
    iPlotPower->clearData();
    // A clear from the monitor plots' menu empties this plot too: the cursors start
    // again as well.
    ToolStrip->resetCursors();
}

void TDisplayPlotForm::ClearAllData()
{
    if (resetAll_)
        resetAll_();
    else
        ResetPlotData();
}

void TDisplayPlotForm::SetCurveLineWidth(int width)
{
    iPlotPower->setCurveLineWidth(width);
}

void TDisplayPlotForm::SetElapsedSource(std::function<double()> seconds)
{
    iPlotPower->setElapsedSource(std::move(seconds));
}

void TDisplayPlotForm::ShowPlot(int displayPlotKind)
{
    DisplayPlotKind = displayPlotKind;
    if (isVisible()) {
        FormShow();
        raise();
        return;
    }
    exec();
}

void TDisplayPlotForm::hideEvent(QHideEvent* event)
{
    // Panned or zoomed before closing: the next showing tracks the newest samples again
    // instead of standing still without a sign.
    iPlotPower->resumeTracking();
    QDialog::hideEvent(event);
}

void TDisplayPlotForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDisplayPlotForm::FormShow()
{
    const std::array<bool, 3> ticked{CheckRadioBoxCurveVoltage->isChecked(), CheckRadioBoxCurveResistance->isChecked(),
                                     CheckRadioBoxCurvePower->isChecked()};
    const DisplayPlotView view =
        DisplayPlotViewFor(DisplayPlotKind, ticked, std::max(0, CursorChannel(2)));
    for (QCheckBox* box : {CheckRadioBoxCurveVoltage, CheckRadioBoxCurveResistance, CheckRadioBoxCurvePower})
        box->setVisible(view.checkBoxesShown);
    for (int c = 0; c < ChartPlot::ChannelCount; ++c) {
        iPlotPower->setChannelVisible(c, view.channelShown[c]);
        iPlotPower->setValueAxisVisible(c, view.axisShown[c]);
    }
    iPlotPower->setGridChannel(view.gridChannel);
    AttachCursor(2, view.cursorXYChannel);
    AttachCursor(0, view.cursorXYChannel);
    ChangeLanguage(UILanguage);
    iPlotPower->setCurveLineWidth(SystemPara.CurveLineWidth);
    PlaceCheckBoxes();
    iPlotPower->redrawNow();
}

void TDisplayPlotForm::iPlotPowerClickChannel(int index)
{
    const int channel = CursorChannelForClick(index);
    AttachCursor(2, channel);
    AttachCursor(0, channel);
    iPlotPower->redrawNow();
}

void TDisplayPlotForm::CurveCheckBoxClick(int channel, bool ticked)
{
    if (DisplayPlotKind != 1)
        return;
    iPlotPower->setChannelVisible(channel, ticked);
    iPlotPower->setValueAxisVisible(channel, ticked);
    iPlotPower->redrawNow();
}

void TDisplayPlotForm::PlaceCheckBoxes()
{
    // 160 pixels wide, their left edge 160 + 25 pixels left of the plot's right edge, at
    // 0.81, 0.84 and 0.87 of the height. They stay inside the data area: where the window
    // is low the boxes keep at least their own height apart, and the lowest one stays
    // above the time axis and its tick labels (the whole column moves up as needed).
    const QRect plot = ProportionalLayout::PlaceIn(PlotPlace, size());
    const int h = height();
    QCheckBox* boxes[3] = {CheckRadioBoxCurveVoltage, CheckRadioBoxCurveResistance, CheckRadioBoxCurvePower};
    const int boxHeight = CheckRadioBoxCurveVoltage->sizeHint().height();
    int tops[3];
    for (int i = 0; i < 3; ++i) {
        tops[i] = ProportionalLayout::RoundEven(CheckBoxTops[i] * h);
        if (i > 0)
            tops[i] = std::max(tops[i], tops[i - 1] + boxHeight + 1);
    }
    const QRect data = DataAreaInWindow();
    checkBoxesPlacedFor_ = data;
    int left = plot.x() + plot.width() - CheckBoxWidth - 25;
    if (data.isValid()) {
        const int overhang = tops[2] + boxHeight - (data.bottom() - CheckBoxGap);
        if (overhang > 0)
            for (int& top : tops)
                top -= overhang;
        left = std::min(left, data.right() - CheckBoxGap - CheckBoxWidth);
    }
    for (int i = 0; i < 3; ++i) {
        boxes[i]->setGeometry(left, tops[i], CheckBoxWidth, boxHeight);
        boxes[i]->raise();
    }
    ButtonCancel->setGeometry(-2, -2, PanelCancel->width() + 4, PanelCancel->height() + 4);
}

QRect TDisplayPlotForm::DataAreaInWindow() const
{
    // The data area as the plot last laid itself out, in the window's coordinates.
    const QRect area = iPlotPower->axisRect()->rect();
    if (area.isEmpty())
        return {};
    return area.translated(iPlotPower->pos());
}

void TDisplayPlotForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    PlaceCheckBoxes();
}

void TDisplayPlotForm::changeEvent(QEvent* event)
{
    // A language switch in the settings reaches every open window at once.
    if (event->type() == QEvent::LanguageChange)
        ChangeLanguage(UILanguage);
    QDialog::changeEvent(event);
}

void TDisplayPlotForm::ChangeLanguage(quint8 language)
{
    language_ = language;
    setUpdatesEnabled(false);
    setWindowTitle(Text(CaptionWindow));
    iPlotPower->setPlotTitle(Text(DisplayPlotKind == 1 ? CaptionTitleVRP : CaptionTitleCurrent));
    for (int c = 0; c < ChartPlot::ChannelCount; ++c) {
        iPlotPower->setChannelTitle(c, Text(CaptionChannels[c]));
        iPlotPower->setAxisTitle(c, Text(CaptionAxes[c]));
    }
    iPlotPower->xAxis->setLabel(Text(CaptionTime));
    QStringList headers;
    for (const char* header : CaptionLegend)
        headers << Text(header);
    iPlotPower->setLegendHeaders(headers);
    QCheckBox* boxes[3] = {CheckRadioBoxCurveVoltage, CheckRadioBoxCurveResistance, CheckRadioBoxCurvePower};
    for (int i = 0; i < 3; ++i)
        boxes[i]->setText(Text(CaptionCurves[i]));
    ButtonCancel->setText(Text(CaptionCancel));
    ToolStrip->ChangeLanguage(language);
    setUpdatesEnabled(true);
}
