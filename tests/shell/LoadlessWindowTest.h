#pragma once
// A fixture for main-window tests that need no load: a parameter file that points at a
// port that does not exist (English, manual language), message boxes answered, shared
// state reset before and after.
#include "app/DataStru.h"
#include "app/Messages.h"
#include "app/SystemParaFile.h"
#include "control/ConsoleFlags.h"
#include "shell/MainForm_unit.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class LoadlessWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        ResetConsoleFlags();
        ASSERT_TRUE(folder.isValid());
        SetMessageHandler([](MessageKind, const QString&, const QString&) { return MessageAnswer::Ok; });
        QFile ini(folder.filePath(QStringLiteral("syscfg.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[SystemPara]\r\nCommPort=/dev/taurex-no-such-port\r\nAutoDetectLanguage=0\r\nManualLanguage=1\r\n");
    }
    void TearDown() override
    {
        form.reset();
        DefaultCommPortHook = {};
        SetMessageHandler({});
        ResetSharedState();
        ResetConsoleFlags();
    }
    void createForm()
    {
        form = std::make_unique<TMainForm>(folder.path());
        form->show();
        QApplication::processEvents();
    }

    QTemporaryDir folder;
    std::unique_ptr<TMainForm> form;
};
