/*
 * Lays the gauge out as one row, the bar and then the hidden "Input is OFF" label, and starts the
 * whole frame hidden until SetProgress shows it. Every fraction passes through PercentOf, so the
 * bar's value, and with it Percent(), stays a whole number from 0 to 100.
 */
#include "console/ProgressGauge.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <cmath>

ProgressGauge::ProgressGauge(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PanelProgramRunGuage"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("bsSkinGaugeProgramRun"));
    bar_->setRange(0, 100);
    bar_->setValue(0);
    // The text is the same in both languages.
    bar_->setFormat(QStringLiteral("Running  %p%"));
    bar_->setTextVisible(true);
    bar_->setAccessibleName(QStringLiteral("bsSkinGaugeProgramRun"));
    row->addWidget(bar_);
    inputOff_ = new QLabel(this);
    inputOff_->setObjectName(QStringLiteral("LabelRunInputOff"));
    inputOff_->setStyleSheet(QStringLiteral("color:#C0392B;font-weight:bold;"));
    inputOff_->setText(tr("Input is OFF"));
    inputOff_->hide();
    row->addWidget(inputOff_);
    hide();
}

void ProgressGauge::SetInputOff(bool off)
{
    inputOff_->setVisible(off);
}

void ProgressGauge::changeEvent(QEvent* event)
{
    // The label text is set again when the language changes. The bar's format is not translated,
    // so it stays as it is.
    if (event->type() == QEvent::LanguageChange)
        inputOff_->setText(tr("Input is OFF"));
    QFrame::changeEvent(event);
}

int ProgressGauge::PercentOf(double fraction)
{
    // NaN and the infinities show 0 instead of reaching the conversion to int.
    if (!std::isfinite(fraction))
        return 0;
    // Example: 0.126 gives floor(13.1) = 13. 1.5 gives 150, which is held at 100. -0.2 gives -20,
    // which is held at 0.
    const double value = std::floor(fraction * 100.0 + 0.5);
    if (value < 0)
        return 0;
    if (value > 100)
        return 100;
    return static_cast<int>(value);
}

void ProgressGauge::SetProgress(bool visible, double fraction)
{
    bar_->setValue(PercentOf(fraction));
    setVisible(visible);
}

int ProgressGauge::Percent() const
{
    return bar_->value();
}
