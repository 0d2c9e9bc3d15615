/*
 * Builds a modal form of six number fields for one stored dynamic setting, loads them from
 * DynamicPara and, on OK, writes them back and saves. The constructor lays out the rows through a
 * local lambda and wires the buttons, then calls FormCreate, which loads column editIndex_ - 1 and
 * sets the texts. Label texts come from tr, so retranslate runs again on each LanguageChange
 * event. ButtonOkClick reads the fields, orders the two levels and calls WriteDynamicPara before
 * accept.
 */
#include "quick/SetDynamic_unit.h"

#include "app/DataStru.h"
#include "app/FeatureParaFiles.h"
#include "quick/QuickControls.h"
#include "quick/QuickTexts.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace {
// Upper bound, in ms, shared by the four width and edge fields.
constexpr double MaxTimeMs = 10'000'000;
} // namespace

TSetDynamicForm::TSetDynamicForm(int editIndex, QWidget* parent)
    : QDialog(parent)
    , editIndex_(qBound(1, editIndex, DynamicParaStru::SetCount))
{
    setObjectName(QStringLiteral("SetDynamicForm"));
    setModal(true);
    setWindowTitle(InLanguage("设置动态参数", "Transition Setting"));
    KeepWindowTitleWhole(*this);

    auto* grid = new QGridLayout(this);
    int row = 0;
    // Each call puts a label, a field bounded 0..max and a unit label on the next grid row. The
    // label becomes the field's buddy, and retranslate later follows that link to name the field.
    auto addRow = [&](QLabel*& label, QDoubleSpinBox*& field, const char* name, int decimals, double max,
                      const char* unit) {
        label = MakeNamedLabel(QStringLiteral("Label") + QLatin1String(name), this);
        field = MakeQuickNumberField(QStringLiteral("iAnalog") + QLatin1String(name), decimals, 0, max, this);
        field->setMinimumWidth(150);
        label->setBuddy(field);
        auto* unitLabel = new QLabel(QString::fromLatin1(unit), this);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(unitLabel, row, 2);
        ++row;
    };
    // Both levels are bounded by the CC mode's MAX as it stands when the dialog is built.
    const double levelMax = SystemPara.CC.MAX;
    addRow(LabelLevelA, iAnalogLevelA, "LevelA", 4, levelMax, " A");
    addRow(LabelWidthA, iAnalogWidthA, "WidthA", 2, MaxTimeMs, " ms");
    addRow(LabelRising, iAnalogRising, "Rising", 2, MaxTimeMs, " ms");
    addRow(LabelLevelB, iAnalogLevelB, "LevelB", 4, levelMax, " A");
    addRow(LabelWidthB, iAnalogWidthB, "WidthB", 2, MaxTimeMs, " ms");
    addRow(LabelFalling, iAnalogFalling, "Falling", 2, MaxTimeMs, " ms");

    ButtonOk = new QPushButton(this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    ButtonOk->setDefault(true);
    ButtonCancel = new QPushButton(this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonCancel);
    grid->addLayout(buttons, row, 0, 1, 3);

    connect(ButtonOk, &QPushButton::clicked, this, &TSetDynamicForm::ButtonOkClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TSetDynamicForm::FormCreate()
{
    // Settings are 1-based in editIndex_ but stored from column 0.
    const int set = editIndex_ - 1;
    iAnalogLevelA->setValue(DynamicPara.Value[DynamicLevelA][set]);
    iAnalogWidthA->setValue(DynamicPara.Value[DynamicWidthA][set]);
    iAnalogRising->setValue(DynamicPara.Value[DynamicRising][set]);
    iAnalogLevelB->setValue(DynamicPara.Value[DynamicLevelB][set]);
    iAnalogWidthB->setValue(DynamicPara.Value[DynamicWidthB][set]);
    iAnalogFalling->setValue(DynamicPara.Value[DynamicFalling][set]);
    ChangeLanguage(UILanguage);
}

void TSetDynamicForm::ChangeLanguage(quint8 language)
{
    Q_UNUSED(language);   // the installed translation decides the texts
    setUpdatesEnabled(false);
    retranslate();
    setUpdatesEnabled(true);
}

void TSetDynamicForm::retranslate()
{
    LabelLevelA->setText(tr(" LevelA"));
    LabelWidthA->setText(tr(" WidthA"));
    LabelRising->setText(tr(" Rising"));
    LabelLevelB->setText(tr(" LevelB"));
    LabelWidthB->setText(tr(" WidthB"));
    LabelFalling->setText(tr(" Falling"));
    ButtonOk->setText(tr("OK"));
    ButtonCancel->setText(tr("Cancel"));
    // Each field takes its label's translated text, without the leading blank, as its accessible
    // name. The lookup works through the buddy link set in addRow.
    for (QLabel* label : {LabelLevelA, LabelWidthA, LabelRising, LabelLevelB, LabelWidthB, LabelFalling})
        if (auto* field = qobject_cast<QDoubleSpinBox*>(label->buddy()))
            field->setAccessibleName(label->text().trimmed());
}

void TSetDynamicForm::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // The title comes from InLanguage, not tr, so it is set again here; ChangeLanguage alone
        // leaves the title as it was.
        setWindowTitle(InLanguage("设置动态参数", "Transition Setting"));
        KeepWindowTitleWhole(*this);
    }
    QDialog::changeEvent(event);
}

void TSetDynamicForm::ButtonOkClick()
{
    for (QDoubleSpinBox* field : {iAnalogLevelA, iAnalogWidthA, iAnalogRising, iAnalogLevelB, iAnalogWidthB, iAnalogFalling})
        field->interpretText();   // a value still being typed counts
    const int set = editIndex_ - 1;
    const double levelA = iAnalogLevelA->value();
    const double levelB = iAnalogLevelB->value();
    // The levels are stored in order whichever field held which: entering A = 5 and B = 2 stores
    // LevelA 2 and LevelB 5.
    DynamicPara.Value[DynamicLevelA][set] = std::min(levelA, levelB);
    DynamicPara.Value[DynamicLevelB][set] = std::max(levelA, levelB);
    DynamicPara.Value[DynamicWidthA][set] = iAnalogWidthA->value();
    DynamicPara.Value[DynamicRising][set] = iAnalogRising->value();
    DynamicPara.Value[DynamicWidthB][set] = iAnalogWidthB->value();
    DynamicPara.Value[DynamicFalling][set] = iAnalogFalling->value();
    WriteDynamicPara();
    accept();
}
