/*
 * Maps the owner that holds the load to the refusal text shown to anyone else who tries to start.
 * Language 0 gives Chinese, and any other value gives English, not only 1.
 */
#include "control/LoadOwner.h"

QString LoadBusyText(LoadOwner holder, quint8 language)
{
    const bool english = language != 0;
    switch (holder) {
    case LoadOwner::QuickScan:
        return english ? QStringLiteral("The load is running a quick scan.") : QStringLiteral("负载正在运行快速扫描。");
    case LoadOwner::Transient:
        return english ? QStringLiteral("The load is running dynamic mode.") : QStringLiteral("负载正在运行动态模式。");
    case LoadOwner::Program:
        return english ? QStringLiteral("The load is running a LIST program.") : QStringLiteral("负载正在运行LIST程序。");
    case LoadOwner::AutoTest:
        return english ? QStringLiteral("The load is running an automatic test.") : QStringLiteral("负载正在运行自动测试。");
    case LoadOwner::Battery:
        return english ? QStringLiteral("The load is running a battery test.") : QStringLiteral("负载正在运行电池测试。");
    case LoadOwner::Remote:
        return english ? QStringLiteral("The load is under remote control.") : QStringLiteral("负载正处于远程控制之下。");
    case LoadOwner::JobRunner:
        return english ? QStringLiteral("The load is running a job.") : QStringLiteral("负载正在运行作业。");
    // None holds nothing, so it gets an empty text. A value outside the enum falls out of the
    // switch and gets the same empty text.
    case LoadOwner::None:
        break;
    }
    return {};
}
