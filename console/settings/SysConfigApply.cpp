/*
 * Moves the settings dialog's values into and out of the shared SystemPara.
 * SysConfigValuesFromSystemPara fills the dialog. ApplySysConfig checks the baud text first, then
 * rounds and bounds each field into SystemPara, and only then has the host redraw, store, switch
 * language and re-enter the mode. After that it closes the dialog and resets the link's parameter
 * timer. WriteLimitsOnConnect compares against the old limits, so it must be computed before the
 * knob values are overwritten.
 */
#include "console/settings/SysConfigApply.h"

#include "app/Messages.h"
#include "app/TimerUtil.h"
#include "console/settings/DecimalRounding.h"
#include "console/settings/SysConfigHost.h"
#include "console/settings/SysConfigTexts.h"
#include "link/LoadLink.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace {

constexpr int ModeCount = 4;
constexpr int ParityItemCount = 3;
constexpr int ReconnectDelayMs = 100;

// Rounds and bounds the four values of one mode as they are stored.
ModeKnobPara StoredKnob(const ModeKnobPara& entered)
{
    // The three step sizes are rounded to 3 places and held between 0 and MaxKnobStep. MAX only
    // has a lower bound of 0.
    const auto step = [](double v) { return std::clamp(RoundHalfEvenDecimal(v, 3), 0.0, MaxKnobStep); };
    return {step(entered.DirectKey), step(entered.PageUpDown), step(entered.MouseScroll),
            std::max(RoundHalfEvenDecimal(entered.MAX, 3), 0.0)};
}

bool LimitDiffers(double entered, double stored)
{
    // Compared on the difference rounded to well below the threshold, so that a change
    // of exactly 0.001 counts although 30 - 29.999 is not exactly 0.001 in binary.
    return RoundHalfEvenDecimal(std::fabs(entered - stored), 9) >= LimitChangeThreshold;
}

} // namespace

ModeKnobPara& SysConfigValues::knob(int mode)
{
    // Both overloads go through KnobOfMode, so they always pick the same field for a mode.
    return KnobOfMode(*this, mode);
}

const ModeKnobPara& SysConfigValues::knob(int mode) const
{
    return KnobOfMode(*this, mode);
}

SysConfigValues SysConfigValuesFromSystemPara()
{
    SysConfigValues values;
    values.CommPortText = SystemPara.CommPort;
    values.CommBaudText = QString::number(SystemPara.CommBaud);
    // A stored parity index beyond the three items shows as the first item.
    values.CommParityIndex = SystemPara.CommParity < ParityItemCount ? SystemPara.CommParity : 0;
    values.LoadAddress = SystemPara.LoadAddress;
    values.AutoDetectLanguage = SystemPara.AutoDetectLanguage != 0;
    // A ManualLanguage of 0 shows as Chinese. ApplySysConfig maps it back the same way.
    values.ManualChinese = SystemPara.ManualLanguage == 0;
    values.CurveTrackRate = SystemPara.CurveTrackRate;
    values.CurveLineWidth = SystemPara.CurveLineWidth;
    // Modes are numbered 1 to 4, matching the mode buttons.
    for (int mode = 1; mode <= ModeCount; ++mode)
        values.knob(mode) = SystemPara.knob(mode);
    return values;
}

double LimitFieldUpperBound(double rating, double storedLimit)
{
    // A rating of 30 bounds the field at 30. With no rating (0 or less), the bound is the larger
    // of OpenLimitBound and the stored limit, so a stored value above OpenLimitBound can still be
    // entered.
    return rating > 0 ? rating : std::max(OpenLimitBound, storedLimit);
}

std::optional<qint32> BaudFromText(const QString& text)
{
    bool ok = false;
    // " 9600 " gives 9600, and "600" is raised to 1200. "9600.0" and an empty text give nullopt,
    // which is refused.
    const qint32 baud = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return std::max(baud, 1200);
}

bool LimitsChanged(const SysConfigValues& entered, const SystemParaStru& stored)
{
    // Only the CV, CC and CW limits are compared. A changed CR limit does not set
    // WriteLimitsOnConnect.
    return LimitDiffers(entered.CV.MAX, stored.CV.MAX) || LimitDiffers(entered.CC.MAX, stored.CC.MAX)
        || LimitDiffers(entered.CW.MAX, stored.CW.MAX);
}

bool ApplySysConfig(const SysConfigValues& values, SysConfigHost& host, const std::function<void()>& closeDialog)
{
    // The baud text is checked before anything is taken over, so that a refused
    // confirmation followed by Cancel leaves the settings exactly as they were.
    const std::optional<qint32> baud = BaudFromText(values.CommBaudText);
    if (!baud) {
        MyErrorProc(SysConfigText(UILanguage, QT_TRANSLATE_NOOP("TSysConfigForm",
                                  "The baud rate \"%1\" is not a whole number."))
                        .arg(values.CommBaudText));
        return false;
    }

    SystemPara.CommPort = values.CommPortText;
    SystemPara.CommBaud = *baud;
    // Out-of-range values are stored at the nearest bound rather than refused.
    SystemPara.CommParity = static_cast<quint8>(std::clamp(values.CommParityIndex, 0, ParityItemCount - 1));
    SystemPara.LoadAddress = static_cast<quint8>(std::clamp(values.LoadAddress, MinLoadAddress, MaxLoadAddress));

    SystemPara.AutoDetectLanguage = values.AutoDetectLanguage ? 1 : 0;
    SystemPara.ManualLanguage = values.ManualChinese ? 0 : 1;

    // A rate of 0.125 is stored as 0.12 (half to even) before the clamp.
    SystemPara.CurveTrackRate = std::clamp(RoundHalfEvenDecimal(values.CurveTrackRate, 2),
                                           MinCurveTrackRate, MaxCurveTrackRate);
    SystemPara.CurveLineWidth = std::clamp(values.CurveLineWidth, MinCurveLineWidth, MaxCurveLineWidth);

    // This must run before the loop below, which overwrites the stored MAX values this compares
    // against.
    WriteLimitsOnConnect = LimitsChanged(values, SystemPara);
    for (int mode = 1; mode <= ModeCount; ++mode)
        SystemPara.knob(mode) = StoredKnob(values.knob(mode));

    host.SetCurveLineWidth();
    host.WriteSystemPara();
    // The language is fetched from the host after the new settings are stored, then applied.
    UILanguage = host.GetSysLanguage();
    host.ChangeLanguage(UILanguage);
    // Re-entering the current mode makes the console pick up the new step sizes and MAX values.
    host.SetLoadOperationMode(LoadStatus.Mode);

    // closeDialog is optional, and an empty function is skipped.
    if (closeDialog)
        closeDialog();

    // Without a link nothing reconnects. With one, its TimerSetCommPara is reset with a 100 ms
    // delay so that the new port settings are taken up.
    if (LoadLink* link = host.CommLink())
        ResetTimer(link->TimerSetCommPara, true, ReconnectDelayMs);
    return true;
}
