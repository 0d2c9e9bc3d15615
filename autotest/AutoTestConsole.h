#pragma once
// What the Go/NoGo test asks of the console: show the input switch, and hand the load
// back by applying the console's own set value (which also restores its mode).

class ConsoleController;

class AutoTestConsole {
public:
    virtual ~AutoTestConsole() = default;
    virtual void ShowOutputSwitch(bool on) = 0;
    // The console's apply routine; dropped while SetValueBusy is set.
    virtual void ApplyConsoleSetValue() = 0;
};

// The console as the main window builds it.
class ConsoleForAutoTest : public AutoTestConsole {
public:
    explicit ConsoleForAutoTest(ConsoleController& console) : console_(console) {}
    void ShowOutputSwitch(bool on) override;
    void ApplyConsoleSetValue() override;

private:
    ConsoleController& console_;
};
