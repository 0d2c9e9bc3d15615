#pragma once
// The link on the simulated load through the real serial path (a pseudo-terminal).

#include "LinkTestSupport.h"
#include "app/Waits.h"
#include "link/LoadLink.h"
#include "sim/LoadSimulator.h"

#include <memory>

namespace linktest {

class SimLink : public LinkFixture {
protected:
    void SetUp() override
    {
        LinkFixture::SetUp();
        SimConfig config;
        config.linkPath = m_dir.filePath(QStringLiteral("ttyLoad"));
        config.modelCode = 24;
        sim = std::make_unique<LoadSimulator>(config);
        QString error;
        ASSERT_TRUE(sim->start(&error)) << error.toStdString();
        SystemPara.CommPort = sim->portPath() + QStringLiteral(" (USB)");
        UILanguage = 1;
        link = std::make_unique<LoadLink>();
    }
    void TearDown() override
    {
        link.reset();
        sim.reset();
        LinkFixture::TearDown();
    }
    // Runs the start-up; true when the link is up and polling.
    bool Connect()
    {
        link->InitCommPara();
        return CommOK && PollEnabled && link->TimerAutoReadVCRP.isActive();
    }
    // Stops polling and lets an outstanding poll finish, as a feature does.
    void TakeTheLine()
    {
        PollEnabled = false;
        WaitReply(1000);
        sim->clearLog();
    }

    std::unique_ptr<LoadSimulator> sim;
    std::unique_ptr<LoadLink> link;
};

} // namespace linktest
