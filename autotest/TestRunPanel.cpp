/*
 * Builds the run controls in a two-column grid, with Run and Stop each wrapped in its own panel in
 * the same cell so only one shows at a time. ShowActivity switches which panel is visible and
 * enables the other controls only while the engine is idle. Retranslate sets every caption, both
 * at construction and on each language change.
 */
#include "autotest/TestRunPanel.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Every button gets a 28-pixel minimum height and its object name.
QPushButton* Button(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setMinimumHeight(28);
    return button;
}

// A panel holding one button, so that Run and Stop can take turns in the same place.
QWidget* ButtonPanel(const char* name, QPushButton* button, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // The button, created with the panel's parent, is moved into the panel so the panel's layout
    // places it.
    button->setParent(panel);
    layout->addWidget(button);
    return panel;
}

} // namespace

TestRunPanel::TestRunPanel(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TestRunPanel"));
    ButtonTestRun = Button("ButtonTestRun", this);
    PanelButtonTestRun = ButtonPanel("PanelButtonTestRun", ButtonTestRun, this);
    ButtonTestStop = Button("ButtonTestStop", this);
    PanelButtonTestStop = ButtonPanel("PanelButtonTestStop", ButtonTestStop, this);
    // Stop starts hidden, matching an idle engine until ShowActivity is first called.
    PanelButtonTestStop->hide();
    // Bold by the font and red by the palette (style sheets would keep the buttons from
    // taking the smaller font of a small window).
    QFont bold;
    bold.setBold(true);
    ButtonTestRun->setFont(bold);
    ButtonTestStop->setFont(bold);
    // Only the active and inactive groups are turned red, so a disabled Stop button keeps the
    // style's disabled text colour.
    QPalette red = ButtonTestStop->palette();
    red.setColor(QPalette::Active, QPalette::ButtonText, QColor(0xB0, 0x00, 0x00));
    red.setColor(QPalette::Inactive, QPalette::ButtonText, QColor(0xB0, 0x00, 0x00));
    ButtonTestStop->setPalette(red);
    ButtonTestStep = Button("ButtonTestStep", this);
    ButtonTestClearRealValue = Button("ButtonTestClearRealValue", this);
    ButtonTestReportManage = Button("ButtonTestReportManage", this);
    LabelTestDBName = new QLabel(this);
    LabelTestDBName->setObjectName(QStringLiteral("LabelTestDBName"));
    EditTestDBName = new QLineEdit(this);
    EditTestDBName->setObjectName(QStringLiteral("EditTestDBName"));
    // The result database name used until the operator changes it.
    EditTestDBName->setText(QStringLiteral("GoNG"));
    // The buddy link lets the label pass focus to the edit.
    LabelTestDBName->setBuddy(EditTestDBName);
    CheckRadioBoxAutoTestRepeat = new QCheckBox(this);
    CheckRadioBoxAutoTestRepeat->setObjectName(QStringLiteral("CheckRadioBoxAutoTestRepeat"));
    ButtonTestOpenTestTable = Button("ButtonTestOpenTestTable", this);
    ButtonTestSaveTestTable = Button("ButtonTestSaveTestTable", this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(4);
    // Run and Stop take turns in one place.
    grid->addWidget(PanelButtonTestRun, 0, 0);
    grid->addWidget(PanelButtonTestStop, 0, 0);
    grid->addWidget(ButtonTestStep, 0, 1);
    grid->addWidget(ButtonTestClearRealValue, 1, 0);
    grid->addWidget(ButtonTestReportManage, 1, 1);
    grid->addWidget(LabelTestDBName, 2, 0, 1, 2);
    grid->addWidget(EditTestDBName, 3, 0, 1, 2);
    grid->addWidget(CheckRadioBoxAutoTestRepeat, 4, 0, 1, 2);
    grid->addWidget(ButtonTestOpenTestTable, 5, 0);
    grid->addWidget(ButtonTestSaveTestTable, 5, 1);
    // The empty row below the scheme buttons takes all spare height, keeping the controls at the
    // top.
    grid->setRowStretch(6, 1);
    Retranslate();
}

void TestRunPanel::ShowActivity(AutoTestEngine::Activity activity)
{
    using Activity = AutoTestEngine::Activity;
    const bool idle = activity == Activity::Idle;
    // Stopping counts as running for visibility; e.g. while Stopping, the Run panel is hidden and
    // Stop is shown but disabled, and Run stays disabled until Idle.
    const bool running = activity == Activity::Running || activity == Activity::Stopping;
    PanelButtonTestRun->setVisible(!running);
    PanelButtonTestStop->setVisible(running);
    ButtonTestStop->setEnabled(activity == Activity::Running);
    ButtonTestRun->setEnabled(idle);
    // Every other control is usable only while idle, so the database name and scheme cannot change
    // during a run or a stop.
    for (QWidget* control : std::initializer_list<QWidget*>{ButtonTestStep, ButtonTestClearRealValue, ButtonTestReportManage,
                                                            EditTestDBName, CheckRadioBoxAutoTestRepeat,
                                                            ButtonTestOpenTestTable, ButtonTestSaveTestTable})
        control->setEnabled(idle);
}

void TestRunPanel::Retranslate()
{
    ButtonTestRun->setText(tr("Run"));
    ButtonTestStop->setText(tr("Stop"));
    ButtonTestStep->setText(tr("Step"));
    ButtonTestClearRealValue->setText(tr("Clear Result"));
    ButtonTestReportManage->setText(tr("Show Report"));
    LabelTestDBName->setText(tr("Database Filename"));
    CheckRadioBoxAutoTestRepeat->setText(tr("Repeat the test list and no record"));
    ButtonTestOpenTestTable->setText(tr("Open Scheme"));
    ButtonTestSaveTestTable->setText(tr("Save Scheme"));
}

void TestRunPanel::changeEvent(QEvent* event)
{
    // A LanguageChange event re-reads the captions before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        Retranslate();
    QWidget::changeEvent(event);
}
