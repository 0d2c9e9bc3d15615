#pragma once
// The real main window against the simulated load: a fresh shared state, a parameter
// file in a temporary program folder that points at the load, message boxes recorded.

#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/Waits.h"
#include "control/ConsoleFlags.h"
#include "shell/MainForm_unit.h"
#include "sim/LoadSimulator.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace shelltest {

struct Shown {
    MessageKind kind;
    QString text;
};

class ShellFixture {
protected:
    void SetUpShell()
    {
        ResetSharedState();
        ResetConsoleFlags();
        ASSERT_TRUE(folder.isValid());
        SetMessageHandler([this](MessageKind kind, const QString&, const QString& text) {
            shown.push_back({kind, text});
            return MessageAnswer::Ok;
        });
    }
    void TearDownShell()
    {
        form.reset();
        if (sim)
            sim->stop();
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
    }

    QString iniPath() const { return folder.filePath(QStringLiteral("syscfg.ini")); }

    void writeIni(const QString& text)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }

    // Starts the simulated load and a parameter file that points the program at it.
    void startLoad(const QString& extraKeys = QString(), quint8 language = 1)
    {
        // The program opens a link of its own that keeps its name when the simulated port
        // is pulled and comes back: a pseudo-terminal's number may meanwhile go to another
        // process, as a USB adapter's name does not.
        SimConfig config;
        config.linkPath = portFolder.filePath(QStringLiteral("ttyLoad"));
        sim = std::make_unique<LoadSimulator>(config);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        writeIni(QStringLiteral("[SystemPara]\r\nCommPort=%1\r\nAutoDetectLanguage=0\r\nManualLanguage=%2\r\n%3")
                     .arg(sim->portPath())
                     .arg(language)
                     .arg(extraKeys));
    }

    void createForm()
    {
        form = std::make_unique<TMainForm>(folder.path());
        form->resize(1400, 900);
    }

    // Pumps events until the link is up, or gives up after a generous time.
    static bool waitForLink() { return DelayMsUntil([] { return CommOK && PollEnabled; }, 5000); }

    // The load started, the window shown, active and connected to it.
    void showActiveAndConnected()
    {
        startLoad();
        createForm();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        ASSERT_TRUE(waitForLink());
    }

    QString label(const char* name) const
    {
        auto* l = form->findChild<QLabel*>(QString::fromLatin1(name));
        return l ? l->text() : QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
    }

    QTemporaryDir folder;
    QTemporaryDir portFolder;
    std::unique_ptr<LoadSimulator> sim;
    std::unique_ptr<TMainForm> form;
    std::vector<Shown> shown;
};

// A request in the load's log that hands it back to its front panel.
inline bool IsRemoteOff(const SimRequest& r)
{
    return r.function == 0x05 && r.start == 0x0500 && r.values.value(0) == 0x0000;
}

} // namespace shelltest
