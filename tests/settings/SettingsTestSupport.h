#pragma once
// Shared pieces of the settings tests: a host that records what the dialog asks of the
// main window, and a fixture with fresh shared state, a parameter file in a temporary
// folder and message boxes answered and recorded.

#include "app/DataStru.h"
#include "app/IniFile.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "console/settings/SysConfigHost.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Records the calls in order. The file routines are the real ones, on IniPath.
// ChangeLanguage behaves like the main window's: it applies nothing when the language
// is the one applied already (AppliedLanguage), and counts what it really applied.
class RecordingHost : public SysConfigHost {
public:
    QStringList Calls;
    int LanguagesApplied = 0;
    LoadLink* Link = nullptr;

    void SetCurveLineWidth() override { Calls << QStringLiteral("SetCurveLineWidth"); }
    void WriteSystemPara() override
    {
        Calls << QStringLiteral("WriteSystemPara");
        SysConfigHost::WriteSystemPara();
    }
    quint8 GetSysLanguage() override
    {
        Calls << QStringLiteral("GetSysLanguage");
        return SysConfigHost::GetSysLanguage();
    }
    void ChangeLanguage(quint8 language) override
    {
        Calls << QStringLiteral("ChangeLanguage(%1)").arg(language);
        if (language == AppliedLanguage)
            return;
        ++LanguagesApplied;
        AppliedLanguage = language;
    }
    void SetLoadOperationMode(int mode) override { Calls << QStringLiteral("SetLoadOperationMode(%1)").arg(mode); }
    LoadLink* CommLink() override { return Link; }
};

struct RecordedMessage {
    MessageKind Kind;
    QString Caption;
    QString Text;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ASSERT_TRUE(Folder.isValid());
        IniPath = Folder.filePath(QStringLiteral("syscfg.ini"));
        PreviousHandler = SetMessageHandler([this](MessageKind kind, const QString& caption, const QString& text) {
            Messages.push_back({kind, caption, text});
            return MessageAnswer::Ok;
        });
    }
    void TearDown() override
    {
        SetMessageHandler(PreviousHandler);
        ResetSharedState();
    }

    bool FileExists() const { return QFileInfo::exists(IniPath); }
    QString StoredText(const QString& key) const
    {
        return IniFile(IniPath).ReadWholeString(QStringLiteral("SystemPara"), key, QStringLiteral("<missing>"));
    }

    QTemporaryDir Folder;
    RecordingHost Host;
    std::vector<RecordedMessage> Messages;
    MessageHandler PreviousHandler;
};

// Every stored setting of SystemPara, for comparing before and after.
inline QStringList SettingsSnapshot(const SystemParaStru& p)
{
    QStringList s{p.CommPort, QString::number(p.CommBaud), QString::number(p.CommParity),
                  QString::number(p.LoadAddress), QString::number(p.AutoDetectLanguage),
                  QString::number(p.ManualLanguage), QString::number(p.CurveTrackRate, 'g', 17),
                  QString::number(p.CurveLineWidth)};
    for (int mode = 1; mode <= 4; ++mode) {
        const ModeKnobPara& k = p.knob(mode);
        for (double v : {k.DirectKey, k.PageUpDown, k.MouseScroll, k.MAX})
            s << QString::number(v, 'g', 17);
    }
    return s;
}
