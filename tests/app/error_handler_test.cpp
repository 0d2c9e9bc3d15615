// Failures nobody caught: shown once in a box captioned "Error", cut to 255 characters,
// and the program goes on.
#include "app/Messages.h"

#include <gtest/gtest.h>
#include <stdexcept>

TEST(ErrorHandlerTest, EscapedFailuresAreShownAndSwallowed)
{
    struct Shown {
        MessageKind kind;
        QString caption, text;
    };
    std::vector<Shown> shown;
    // The handler records each box and answers Ok, so nothing waits for a user.
    SetMessageHandler([&](MessageKind kind, const QString& caption, const QString& text) {
        shown.push_back({kind, caption, text});
        return MessageAnswer::Ok;
    });

    // A callable that returns normally passes its result through with no box.
    EXPECT_TRUE(RunGuarded([] { return true; }));
    EXPECT_TRUE(shown.empty());

    EXPECT_FALSE(RunGuarded([]() -> bool { throw std::runtime_error("'12,5,' is not a valid floating point value"); }));
    // 300 characters are cut to the 255 checked below.
    EXPECT_FALSE(RunGuarded([]() -> bool { throw std::runtime_error(std::string(300, 'x')); }));
    // Even a thrown int, with no message of its own, gets a non-empty text.
    EXPECT_FALSE(RunGuarded([]() -> bool { throw 42; }));
    // Removing the handler keeps later tests from writing into this vector.
    SetMessageHandler({});

    ASSERT_EQ(shown.size(), 3u);
    for (const Shown& s : shown) {
        EXPECT_EQ(s.kind, MessageKind::UnhandledError);
        EXPECT_EQ(s.caption, QStringLiteral("Error"));
    }
    EXPECT_EQ(shown[0].text, QStringLiteral("'12,5,' is not a valid floating point value"));
    EXPECT_EQ(shown[1].text.size(), 255);
    EXPECT_FALSE(shown[2].text.isEmpty());
}
