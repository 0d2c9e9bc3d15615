#pragma once
// Storing and applying the system settings, without the dialog: the dialog collects
// its fields into SysConfigValues and hands them to ApplySysConfig.

#include "app/DataStru.h"

#include <QString>
#include <functional>
#include <optional>

class SysConfigHost;

// Bounds of the dialog's fields.
constexpr int MinLoadAddress = 0, MaxLoadAddress = 255;
constexpr int MinCurveLineWidth = 1, MaxCurveLineWidth = 100;
constexpr double MinCurveTrackRate = 0.02, MaxCurveTrackRate = 86400;
constexpr double MaxKnobStep = 10;
// Upper bound of a limit field while the model (its rating) is not known yet, and of
// the resistance limit, which no rating bounds.
constexpr double OpenLimitBound = 100000;
// A limit counts as changed when it moves by this much or more.
constexpr double LimitChangeThreshold = 0.001;

// The settings as the dialog's fields hold them.
struct SysConfigValues {
    QString CommPortText;
    QString CommBaudText;
    int CommParityIndex = 0;
    int LoadAddress = 1;
    bool AutoDetectLanguage = true;
    bool ManualChinese = true;
    double CurveTrackRate = 0.02;
    int CurveLineWidth = 1;
    ModeKnobPara CV, CC, CR, CW;

    ModeKnobPara& knob(int mode);
    const ModeKnobPara& knob(int mode) const;
};

// The fields' starting values, taken from SystemPara.
SysConfigValues SysConfigValuesFromSystemPara();

// Upper bound of a limit field: the model's rating, or, while the rating is 0 (no model
// identified yet), a generous bound that never cuts the stored limit.
double LimitFieldUpperBound(double rating, double storedLimit);

// The baud rate of a baud text: a whole decimal number (blanks around it allowed),
// raised to 1200 when lower; nothing when the text is not a whole number.
std::optional<qint32> BaudFromText(const QString& text);

// True when the voltage, current or power limit entered differs from the stored one by
// LimitChangeThreshold or more. The resistance limit lives only in the program and
// does not count.
bool LimitsChanged(const SysConfigValues& entered, const SystemParaStru& stored);

// Confirms the settings: stores them in SystemPara, applies them through `host`
// (curve width, file, language, mode), calls `closeDialog`, and restarts the link's
// connection timer with 100 ms so the port is reopened with the new settings.
// A baud text that is not a whole number is reported through MyErrorProc and nothing
// at all is stored or applied; returns false then, true otherwise.
bool ApplySysConfig(const SysConfigValues& values, SysConfigHost& host,
                    const std::function<void()>& closeDialog = {});
