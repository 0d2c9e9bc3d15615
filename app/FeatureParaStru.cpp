/*
 * Defines the six shared feature records and the mapping from mode numbers 1..4 to table slots and
 * key prefixes. ResetFeatureParaState puts every record back to its default-constructed values.
 */
#include "app/FeatureParaStru.h"

HotKeyParaStru HotKeyPara;
DynamicParaStru DynamicPara;
ScanParaStru ScanPara;
ProgramParaStru ProgramPara;
TestParaStru TestPara;
BatteryTestParaStru BatteryTestPara;

int ModeSlot(int mode)
{
    // For example, ModeSlot(3) gives 2 (CR), while 0 or 5 gives -1.
    return (mode >= 1 && mode <= ParaModeCount) ? mode - 1 : -1;
}

QString ModeKeyPrefix(int slot)
{
    static const char* const prefixes[ParaModeCount] = {"CV_", "CC_", "CR_", "CW_"};
    // A slot outside 0..3 gives an empty prefix.
    return (slot >= 0 && slot < ParaModeCount) ? QLatin1String(prefixes[slot]) : QString();
}

void ResetFeatureParaState()
{
    HotKeyPara = HotKeyParaStru{};
    DynamicPara = DynamicParaStru{};
    ScanPara = ScanParaStru{};
    ProgramPara = ProgramParaStru{};
    TestPara = TestParaStru{};
    BatteryTestPara = BatteryTestParaStru{};
}
