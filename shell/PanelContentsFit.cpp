#include "shell/PanelContentsFit.h"

#include "console/ConsoleView.h"
#include "console/ModeButton.h"
#include "ui/Knob.h"
#include "ui/SevenSegmentDisplay.h"
#include "ui/SwitchImage.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QCoreApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFontInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The client height at which the panels' contents have their full, normal sizes.
constexpr double NormalClientHeight = 900.0;
// Below this client width the page column is too narrow for the normal sizes, however
// high the window is (a narrow, tall window).
constexpr double NarrowClientWidth = 1200.0;
// The smallest font, in pixels, any caption gets.
constexpr int SmallestFontPixels = 8;
// Switch captions stay on one line down to this size; only below it do they wrap.
constexpr int OneLineCaptionPixels = 10;

// Fonts shrink more gently than the space: at the minimum window about 80 % of normal.
int ScaledFontPixels(int normal, double scale)
{
    return std::max(SmallestFontPixels + 1, int(std::lround(normal * (0.55 + 0.45 * scale))));
}

int Scaled(int normal, double scale)
{
    return int(std::lround(normal * scale));
}

// The largest font size, not above `largest`, at which the text fits the width.
int FittingPixels(QFont font, const QString& text, int width, int largest)
{
    int pixels = largest;
    for (; pixels > SmallestFontPixels; --pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            break;
    }
    return pixels;
}

// Margins and spacing of every layout in the client area, as built, scaled.
void ScaleLayouts(QWidget* central, double scale)
{
    for (QLayout* layout : central->findChildren<QLayout*>()) {
        if (!layout->property("normalMargins").isValid()) {
            layout->setProperty("normalMargins", QVariant::fromValue(layout->contentsMargins()));
            if (auto* grid = qobject_cast<QGridLayout*>(layout))
                layout->setProperty("normalSpacing", QSize(grid->horizontalSpacing(), grid->verticalSpacing()));
            else
                layout->setProperty("normalSpacing", QSize(layout->spacing(), layout->spacing()));
        }
        const QMargins m = layout->property("normalMargins").value<QMargins>();
        const QSize spacing = layout->property("normalSpacing").toSize();
        layout->setContentsMargins(Scaled(m.left(), scale), Scaled(m.top(), scale), Scaled(m.right(), scale),
                                   Scaled(m.bottom(), scale));
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            if (spacing.width() >= 0)
                grid->setHorizontalSpacing(std::max(1, Scaled(spacing.width(), scale)));
            if (spacing.height() >= 0)
                grid->setVerticalSpacing(std::max(1, Scaled(spacing.height(), scale)));
        } else if (spacing.width() >= 0) {
            layout->setSpacing(std::max(1, Scaled(spacing.width(), scale)));
        }
    }
}

// Minimum (and fixed) sizes the panels' controls were built with, scaled.
void ScaleMinimumSizes(QWidget* central, double scale)
{
    for (QWidget* w : central->findChildren<QWidget*>()) {
        // Displays and keypad keys take their sizes from the console's own rules.
        if (qobject_cast<SevenSegmentDisplay*>(w) || w->property("keypad").toBool())
            continue;
        if (!w->property("normalMinimumSize").isValid()) {
            if (w->minimumSize().isNull())
                continue;
            w->setProperty("normalMinimumSize", w->minimumSize());
            w->setProperty("normalFixed", w->minimumSize() == w->maximumSize());
        }
        const QSize normal = w->property("normalMinimumSize").toSize();
        const QSize scaled(Scaled(normal.width(), scale), Scaled(normal.height(), scale));
        w->setMinimumSize(scaled);
        if (w->property("normalFixed").toBool())
            w->setMaximumSize(scaled);
    }
}

// The console's own style sheet with its font sizes scaled.
void ScaleConsoleStyle(ConsoleView* console, double scale)
{
    if (!console->property("normalStyleSheet").isValid())
        console->setProperty("normalStyleSheet", console->styleSheet());
    // The keys' own sizes, as the console builds them, scaled (the last rule wins).
    QString sheet = console->property("normalStyleSheet").toString()
        + QStringLiteral("QPushButton[keypad=\"true\"]{font-size:%1px;min-height:%2px;min-width:%3px;}")
              .arg(ScaledFontPixels(15, scale))
              .arg(Scaled(30, scale))
              .arg(Scaled(40, scale));
    if (scale < 1.0)
        sheet += QStringLiteral("QLabel[caption=\"true\"]{font-size:%1px;}"
                                "QLabel[unit=\"true\"]{font-size:%2px;min-width:%3px;}"
                                // The I-V panel over the lower plot leaves the curve more room.
                                "QFrame#PanelVoltageScanIV QPushButton,QFrame#PanelVoltageScanIV QLabel{font-size:%1px;}")
                     .arg(ScaledFontPixels(13, scale))
                     .arg(ScaledFontPixels(16, scale))
                     .arg(Scaled(28, scale));
    if (sheet != console->styleSheet())
        console->setStyleSheet(sheet);
    for (ModeButton* button : console->findChildren<ModeButton*>())
        button->setFaceMargins(Scaled(4, scale), Scaled(2, scale));
    // The seven-segment displays draw to any size; they give up height only when the
    // window is low.
    for (SevenSegmentDisplay* display : console->findChildren<SevenSegmentDisplay*>()) {
        // The set and actual values keep the width their digits need; the knob beside
        // them gives way.
        const bool setValue = display->objectName().startsWith(QLatin1String("iAnalogVCRP"));
        display->setMinimumSize(scale < 1.0 && setValue ? Scaled(140, scale) : Scaled(48, scale), std::max(14, Scaled(18, scale)));
    }
    // In a low window the keys share the keypad's height with its display.
    for (QPushButton* key : console->findChildren<QPushButton*>())
        if (key->property("keypad").toBool() && key->objectName() != QLatin1String("ButtonCustomSetValueAffirm"))
        {
            if (!key->property("normalVerticalPolicy").isValid())
                key->setProperty("normalVerticalPolicy", int(key->sizePolicy().verticalPolicy()));
            const auto normal = QSizePolicy::Policy(key->property("normalVerticalPolicy").toInt());
            key->setSizePolicy(key->sizePolicy().horizontalPolicy(), scale < 1.0 ? QSizePolicy::Preferred : normal);
        }
}

// The switches' captions: one size for all of them, each on one line, or on two where
// one line would need too small a font; the levers take the height the captions leave.
void FitSwitchCaptions(QWidget* central)
{
    const QList<SwitchImage*> switches = central->findChildren<SwitchImage*>();
    if (switches.isEmpty())
        return;
    const int normal = QFontInfo(switches.first()->parentWidget()->font()).pixelSize();
    const auto captionWidth = [](SwitchImage* sw) {
        const QMargins margins = sw->layout()->contentsMargins();
        return sw->width() - margins.left() - margins.right();
    };
    const auto fitsOneLine = [](const QFontMetrics& fm, const QString& text, int width) {
        return fm.horizontalAdvance(text) <= width;
    };
    const auto fitsTwoLines = [](const QFontMetrics& fm, const QString& text, int width) {
        // Only words break (at spaces and hyphens); a Chinese caption stays on one line.
        if (!text.contains(QLatin1Char(' ')) && !text.contains(QLatin1Char('-')))
            return false;
        const QRect lines = fm.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap | Qt::AlignCenter, text);
        // Two lines as the label lays them out (a line may take more than the font's spacing).
        const int line = fm.boundingRect(QRect(0, 0, width, 1000), Qt::TextWordWrap, QStringLiteral("X")).height();
        return lines.width() <= width && lines.height() <= 2 * line;
    };
    QFont bold = switches.first()->font();
    bold.setBold(true);
    // The largest size at which every caption fits, on one line where that keeps the
    // font readable, else on one or two lines.
    const auto allFit = [&](int pixels, bool twoLines) {
        bold.setPixelSize(pixels);
        const QFontMetrics fm(bold);
        for (SwitchImage* sw : switches)
            for (QLabel* label : {sw->onLabel(), sw->offLabel()})
                if (!fitsOneLine(fm, label->text(), captionWidth(sw))
                    && !(twoLines && fitsTwoLines(fm, label->text(), captionWidth(sw))))
                    return false;
        return true;
    };
    int pixels = normal;
    while (pixels > OneLineCaptionPixels && !allFit(pixels, false))
        --pixels;
    if (!allFit(pixels, false))
        for (pixels = normal; pixels > SmallestFontPixels && !allFit(pixels, true);)
            --pixels;
    bold.setPixelSize(pixels);
    const QFontMetrics fm(bold);
    const double scale = PanelContentScale(central->size());
    for (SwitchImage* sw : switches) {
        const int width = captionWidth(sw);
        for (QLabel* label : {sw->onLabel(), sw->offLabel()}) {
            sw->layout()->setAlignment(label, Qt::Alignment());
            label->setWordWrap(!fitsOneLine(fm, label->text(), width));
        }
        sw->setCaptionPixelSize(pixels < normal ? pixels : 0);
        const QSize normalLever = sw->lever()->property("normalMinimumSize").toSize();
        if (!normalLever.isValid())
            continue;
        const int spacing = sw->layout()->spacing();
        const int captions = std::max(sw->onLabel()->heightForWidth(width), sw->onLabel()->sizeHint().height())
                             + std::max(sw->offLabel()->heightForWidth(width), sw->offLabel()->sizeHint().height());
        const QMargins margins = sw->layout()->contentsMargins();
        const int room = sw->height() - margins.top() - margins.bottom() - 2 * spacing - captions;
        const int height = std::clamp(room, 16, std::max(16, Scaled(normalLever.height(), scale)));
        sw->lever()->setFixedSize(Scaled(normalLever.width(), scale), height);
    }
}

// A number field too narrow for its value gives up its arrow buttons; the keys and the
// mouse wheel still step it.
void FitNumberFields(QWidget* central)
{
    for (QAbstractSpinBox* field : central->findChildren<QAbstractSpinBox*>()) {
        QLineEdit* edit = field->findChild<QLineEdit*>();
        if (edit && field->isVisibleTo(central) && field->buttonSymbols() != QAbstractSpinBox::NoButtons
            && edit->fontMetrics().horizontalAdvance(field->text()) > edit->width() - 2) {
            field->setButtonSymbols(QAbstractSpinBox::NoButtons);
            field->setProperty("fittedButtons", true);
        }
    }
}

// The knob's share of the set-value panel: as built at the normal sizes, at most
// KnobShareWhenLow of the panel's width in a low window.
void ShareSetValuePanel(QWidget* panel, double scale)
{
    constexpr double KnobShareWhenLow = 0.4;
    if (auto* knob = panel->findChild<Knob*>())
        knob->setMaximumWidth(scale < 1.0 ? int(std::lround(KnobShareWhenLow * panel->width())) : QWIDGETSIZE_MAX);
}

// Gives a caption back the font it was built with: the size of its panel, bold if it
// was built bold.
void RestoreBuiltFont(QWidget* w)
{
    if (!w->property("builtBold").isValid())
        w->setProperty("builtBold", w->font().bold());
    QFont font;
    if (w->property("builtBold").toBool())
        font.setBold(true);
    w->setFont(font);
}

// Captions that still do not fit their width get a font of their own that fits.
void FitCaptions(QWidget* central)
{
    // At the normal sizes the switches look as built.
    if (PanelContentScale(central->size()) >= 1.0) {
        for (SwitchImage* sw : central->findChildren<SwitchImage*>()) {
            sw->setCaptionPixelSize(0);
            for (QLabel* label : {sw->onLabel(), sw->offLabel()})
                label->setWordWrap(false);
            const QSize normalLever = sw->lever()->property("normalMinimumSize").toSize();
            if (normalLever.isValid())
                sw->lever()->setFixedSize(normalLever);
        }
        for (QWidget* w : central->findChildren<QWidget*>())
            if (w->property("fittedWithRow").toBool()) {
                w->setFont(QFont());
                w->setProperty("fittedWithRow", false);
                if (auto* label = qobject_cast<QLabel*>(w))
                    label->setWordWrap(false);
            }
        return;
    }
    FitSwitchCaptions(central);
    const auto inherited = [](QWidget* w) {
        return QFontInfo(w->parentWidget() ? w->parentWidget()->font() : QApplication::font()).pixelSize();
    };
    const auto fit = [&](QWidget* w, const QString& text, int width) {
        RestoreBuiltFont(w);
        const int normal = inherited(w);
        const int pixels = FittingPixels(w->font(), text, width, normal);
        if (pixels < normal) {
            QFont f = w->font();
            f.setPixelSize(pixels);
            w->setFont(f);
            w->setProperty("fittedFont", true);
        }
    };
    // Rows whose controls together need more than the row's width get one smaller font.
    for (const char* name : {"PanelDynamicOption", "PanelLampMain"}) {
        QWidget* row = central->findChild<QWidget*>(QLatin1String(name));
        if (!row || !row->layout())
            continue;
        const QList<QWidget*> parts = row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // In a small window a row's caption may take two lines, leaving the width to the choices.
        for (QLabel* caption : row->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            caption->setWordWrap(PanelContentScale(central->size()) < 1.0);
        const int normal = QFontInfo(row->font()).pixelSize();
        for (int pixels = normal; pixels >= SmallestFontPixels; --pixels) {
            QFont f;
            if (pixels < normal)
                f.setPixelSize(pixels);
            for (QWidget* part : parts) {
                part->setFont(f);
                part->setProperty("fittedWithRow", true);
            }
            row->layout()->invalidate();
            // The part of the row its panel shows (a squeezed panel clips its right end).
            const QRect shown = row->visibleRegion().boundingRect();
            const int room = shown.isEmpty() ? row->width() : shown.right() + 1;
            if (row->layout()->minimumSize().width() <= room)
                break;
        }
    }
    for (QWidget* w : central->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(central) || w->property("fittedWithRow").toBool())
            continue;
        if (auto* mode = qobject_cast<ModeButton*>(w)) {
            const QMargins m = mode->layout()->contentsMargins();
            const int width = mode->width() - m.left() - m.right() - 4;
            QFont bold = mode->captionLabel()->font();
            bold.setBold(true);
            const int normal = ScaledFontPixels(14, PanelContentScale(central->size()));
            const int pixels = FittingPixels(bold, mode->captionLabel()->text(), width, normal);
            mode->setCaptionPixelSize(pixels);
            bold.setPixelSize(pixels);
            mode->setMinimumHeight(QFontMetrics(bold).height() + m.top() + m.bottom() + 4);
        } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
            const int indicator = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, radio)
                                  + radio->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, radio);
            fit(radio, radio->text(), radio->width() - indicator - 2);
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box)
                                  + box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
            fit(box, box->text(), box->width() - indicator - 2);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->property("keypad").toBool() || button->text().isEmpty())
                continue;
            fit(button, button->text(), button->width() - 8);
        } else if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->wordWrap() || label->text().isEmpty() || label->property("caption").toBool()
                || label->property("unit").toBool() || qobject_cast<SwitchImage*>(label->parentWidget())
                || qobject_cast<ModeButton*>(label->parentWidget()) || label->text().startsWith(QLatin1Char('<')))
                continue;
            fit(label, label->text(), label->contentsRect().width() - 2 * label->margin());
        }
    }
}

class PanelContentsFitter : public QObject {
public:
    static constexpr const char* ObjectName = "PanelContentsFitter";

    explicit PanelContentsFitter(QWidget* central)
        : QObject(central)
        , central_(central)
    {
        // Found by its name (the class has no meta-object of its own).
        setObjectName(QLatin1String(ObjectName));
        central->installEventFilter(this);
        // In a low window the knob leaves the set and actual value displays beside it the
        // larger share of their panel, so their digits stay large.
        if ((setValuePanel_ = central->findChild<QWidget*>(QStringLiteral("PanelSetValueMain"))))
            setValuePanel_->installEventFilter(this);
        // A page shown later gets its captions fitted then: hidden ones were left as built.
        for (QWidget* panel : central->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            panel->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == central_ && event->type() == QEvent::Resize)
            refit();
        else if (watched == setValuePanel_ && event->type() == QEvent::Resize)
            ShareSetValuePanel(setValuePanel_, PanelContentScale(central_->size()));
        else if (watched != central_ && event->type() == QEvent::Show)
            scheduleFit();
        return false;
    }

    // Fits the captions again once the events waiting now have been handled.
    void scheduleFit()
    {
        if (fitPending_)
            return;
        fitPending_ = true;
        QTimer::singleShot(0, this, [this] {
            fitPending_ = false;
            // Captions shrunk for a smaller window start again from the normal font.
            for (QWidget* w : central_->findChildren<QWidget*>()) {
                if (w->property("fittedFont").toBool()) {
                    RestoreBuiltFont(w);
                    w->setProperty("fittedFont", false);
                }
                if (w->property("fittedButtons").toBool()) {
                    static_cast<QAbstractSpinBox*>(w)->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
                    w->setProperty("fittedButtons", false);
                }
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // The fields first: the room they give back goes to the captions. Smaller
            // captions change the widths the layouts hand out; a second round fits them
            // to the widths they end up with.
            FitNumberFields(central_);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (int round = 0; round < 2; ++round) {
                FitNumberFields(central_);
                FitCaptions(central_);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            }
        });
    }

private:
    void refit()
    {
        const double scale = PanelContentScale(central_->size());
        if (scale != appliedScale_) {
            appliedScale_ = scale;
            QFont font = QApplication::font();
            if (scale < 1.0)
                font.setPixelSize(ScaledFontPixels(QFontInfo(QApplication::font()).pixelSize(), scale));
            central_->setFont(font);
            ScaleLayouts(central_, scale);
            // In a smaller window the switches stand shoulder to shoulder: the room
            // between them goes to their captions, which then keep one line.
            if (QWidget* switches = central_->findChild<QWidget*>(QStringLiteral("PanelControlStateMain"));
                switches && switches->layout() && scale < 1.0) {
                const QMargins m = switches->layout()->contentsMargins();
                switches->layout()->setContentsMargins(2, m.top(), 2, m.bottom());
                switches->layout()->setSpacing(0);
            }
            ScaleMinimumSizes(central_, scale);
            if (auto* console = central_->findChild<ConsoleView*>())
                ScaleConsoleStyle(console, scale);
            if (setValuePanel_)
                ShareSetValuePanel(setValuePanel_, scale);
            // The trigger choice and its buttons share a row only where the page is wide.
            if (auto* row = central_->findChild<QBoxLayout*>(QStringLiteral("DynamicOptionRow")))
                row->setDirection(scale < 1.0 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        }
        // The captions' widths are known once the layouts have placed them.
        scheduleFit();
    }

    QWidget* central_;
    QWidget* setValuePanel_ = nullptr;
    double appliedScale_ = -1.0;
    bool fitPending_ = false;
};

} // namespace

double PanelContentScale(const QSize& client)
{
    return std::clamp(std::min(client.height() / NormalClientHeight, client.width() / NarrowClientWidth), 0.0, 1.0);
}

void InstallPanelContentsFit(QWidget* central)
{
    new PanelContentsFitter(central);
}

void RefitPanelContents(QWidget* central)
{
    if (QObject* fitter = central->findChild<QObject*>(QLatin1String(PanelContentsFitter::ObjectName),
                                                       Qt::FindDirectChildrenOnly))
        static_cast<PanelContentsFitter*>(fitter)->scheduleFit();
}
