/*
 * Gives four instrument widget classes accessible interfaces. A factory registered with Qt's
 * accessibility picks the interface from the widget's class name, and each interface reports a
 * role, a value text and, where it fits, a state or actions. The knob also answers the value
 * interface, so assistive tools can read and set its position, and the switch can be pressed
 * through an action. Registration happens once per process, however often the install function is
 * called.
 */
#include "ui/AccessibleInstruments.h"

#include "ui/Knob.h"
#include "ui/Lamp.h"
#include "ui/SevenSegmentDisplay.h"
#include "ui/SwitchImage.h"

#include <QAccessibleWidget>
#include <QLabel>

namespace {

// Reports the knob as a dial whose value runs from 0 to the knob's maximum in steps of its key
// step. A value set from outside goes through setPositionByOperator, as an operator's turn would.
class KnobAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit KnobAccessible(Knob* knob)
        : QAccessibleWidget(knob, QAccessible::Dial)
    {
    }
    Knob* knob() const { return static_cast<Knob*>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return knob()->positionText();
        return QAccessibleWidget::text(t);
    }
    // Without this cast Qt would not find the value interface, and the value getters and setter
    // below would never be reached.
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QVariant currentValue() const override { return knob()->position(); }
    void setCurrentValue(const QVariant& value) override { knob()->setPositionByOperator(value.toDouble()); }
    QVariant maximumValue() const override { return knob()->maximum(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return knob()->keyStep(); }
};

class LampAccessible : public QAccessibleWidget {
public:
    explicit LampAccessible(Lamp* lamp)
        : QAccessibleWidget(lamp, QAccessible::Indicator)
    {
    }
    Lamp* lamp() const { return static_cast<Lamp*>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return lamp()->isLit() ? QStringLiteral("on") : QStringLiteral("off");
        return QAccessibleWidget::text(t);
    }
    // A lamp reads as an indicator that is checked while lit and cannot be changed by the user.
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = lamp()->isLit();
        s.readOnly = true;
        return s;
    }
};

class DisplayAccessible : public QAccessibleWidget {
public:
    explicit DisplayAccessible(SevenSegmentDisplay* display)
        : QAccessibleWidget(display, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        auto* display = static_cast<SevenSegmentDisplay*>(widget());
        if (t == QAccessible::Value)
            return display->text();
        // A display without an accessible name of its own is announced by the digits it shows.
        if (t == QAccessible::Name && display->accessibleName().isEmpty())
            return display->text();
        return QAccessibleWidget::text(t);
    }
};

class SwitchAccessible : public QAccessibleWidget {
public:
    explicit SwitchAccessible(SwitchImage* sw)
        : QAccessibleWidget(sw, QAccessible::CheckBox)
    {
        // Objects connected to the pressed signal are reported as controlled by this switch.
        addControllingSignal(QStringLiteral("pressed(Qt::MouseButton)"));
    }
    SwitchImage* sw() const { return static_cast<SwitchImage*>(widget()); }
    QString text(QAccessible::Text t) const override
    {
        // The value is the caption of the label for the current state, so it uses the switch's own
        // wording.
        if (t == QAccessible::Value)
            return sw()->isOn() ? sw()->onLabel()->text() : sw()->offLabel()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = sw()->isOn();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    // The press action and the standard toggle action both press the switch once; every other
    // action goes to the base class.
    void doAction(const QString& actionName) override
    {
        if (actionName == pressAction() || actionName == toggleAction())
            sw()->press();
        else
            QAccessibleWidget::doAction(actionName);
    }
};

// Returns null for non-widgets and for every other class name, which leaves those objects to Qt's
// own interfaces.
QAccessibleInterface* Factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("Knob"))
        return new KnobAccessible(static_cast<Knob*>(object));
    if (className == QLatin1String("Lamp"))
        return new LampAccessible(static_cast<Lamp*>(object));
    if (className == QLatin1String("SevenSegmentDisplay"))
        return new DisplayAccessible(static_cast<SevenSegmentDisplay*>(object));
    if (className == QLatin1String("SwitchImage"))
        return new SwitchAccessible(static_cast<SwitchImage*>(object));
    return nullptr;
}

} // namespace

void InstallInstrumentAccessibility()
{
    // The static's initialiser runs only once even when many widgets call this, so the factory is
    // never installed twice.
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}
