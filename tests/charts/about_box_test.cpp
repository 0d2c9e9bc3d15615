// The About box: the version text from the build's version, the title line without a
// version, the text in both languages, its size and its scrolling.
#include "app/DataStru.h"
#include "app/Waits.h"
#include "charts/AboutForm_unit.h"
#include "charts/ScrollingTextView.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(AboutVersion, MajorAndMinorOfTheFileVersion)
{
    const std::pair<const char*, const char*> cases[] = {
        {"2.5.0.0", "2.5"}, {"0.1.0", "0.1"}, {"10.04.3", "10.4"}, {"", ""}, {"unknown", ""}, {"3", ""}};
    for (const auto& [version, text] : cases)
        EXPECT_EQ(AboutVersionText(QString::fromLatin1(version)), QString::fromLatin1(text)) << version;
    // This build has a version, and the box shows its major and minor numbers.
    EXPECT_FALSE(AboutVersionText(ProgramFileVersion()).isEmpty());
}

class AboutBoxTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSharedState(); }
    void TearDown() override { ResetSharedState(); }
};

TEST_F(AboutBoxTest, BuildWithoutVersionShowsTaurexVAsTitle)
{
    TAboutForm withVersion(nullptr, QStringLiteral("2.5.0.0"));
    EXPECT_EQ(withVersion.View()->shownLines().first().text, QStringLiteral("Taurex V2.5"));
    TAboutForm withoutVersion(nullptr, QString());
    const auto first = withoutVersion.View()->shownLines().first();
    EXPECT_EQ(first.text, QStringLiteral("Taurex V"));
    EXPECT_EQ(first.style, QStringLiteral("Title1"));
}

TEST_F(AboutBoxTest, TextAndCaptionInBothLanguages)
{
    struct Expect {
        quint8 language;
        const char* caption;
        const char* heading;
        const char* graph;
        const char* guide;
    };
    const Expect expects[] = {
        {0, "关于Taurex", "主要功能模块", "图表管理功能", "请参阅软件相关操作手册"},
        {1, "About Taurex", "Main Function Module", "Graph Management Function", "Please refer to the software manual."},
    };
    for (const Expect& e : expects) {
        UILanguage = e.language;
        TAboutForm form(nullptr, QStringLiteral("1.2.0.0"));
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(e.caption));
        const auto lines = form.View()->shownLines();
        ASSERT_EQ(lines.size(), 25);
        EXPECT_EQ(lines[8].text, QString::fromUtf8(e.heading));
        EXPECT_EQ(lines[8].style, QStringLiteral("Title2"));
        EXPECT_EQ(lines[16].text, QString::fromUtf8(e.graph));
        EXPECT_EQ(lines[16].style, QStringLiteral("Text1"));   // the tag holds for the lines after it
        EXPECT_EQ(lines[20].text, QString::fromUtf8(e.guide));
        EXPECT_TRUE(lines[21].text.isEmpty());
        // An open box follows a language switch at once.
        form.ChangeLanguage(e.language == 0 ? 1 : 0);
        EXPECT_NE(form.windowTitle(), QString::fromUtf8(e.caption));
    }
}

TEST_F(AboutBoxTest, FixedSizeViewCoversItAndScrollsOnlyWhileShown)
{
    QWidget owner;
    owner.resize(800, 600);
    owner.show();
    TAboutForm form(&owner);
    EXPECT_EQ(form.minimumSize(), QSize(254, 348));
    EXPECT_EQ(form.maximumSize(), QSize(254, 348));
    EXPECT_FALSE(form.View()->isScrolling());
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.View()->geometry(), QRect(-1, -1, 256, 350));
    EXPECT_TRUE(form.View()->isScrolling());
    const int start = form.View()->scrollOffset();
    EXPECT_TRUE(DelayMsUntil([&] { return form.View()->scrollOffset() > start; }, 3000));
    // Escape closes it like a dialog; the view stops.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.View()->isScrolling());
    form.show();
    QTest::keyClick(&form, Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
}

} // namespace
