#include "console/ProgressGauge.h"

#include <QHBoxLayout>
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
    hide();
}

int ProgressGauge::PercentOf(double fraction)
{
    if (!std::isfinite(fraction))
        return 0;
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
