// The real message boxes the program shows: a question about something that cannot be
// undone (deleting a result table or records, switching the input on) answers No when
// the operator just presses Enter.
#include "app/Messages.h"
#include "console/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class RealMessageBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner.show();
        InstallMessageBoxes(&owner);
    }
    void TearDown() override { SetMessageHandler({}); }

    // Answers the box that opens next with `key`, after noting its default button.
    void AnswerNextBoxWith(Qt::Key key)
    {
        QTimer::singleShot(0, [this, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            defaultWasNo = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, key);
        });
    }

    QWidget owner;
    bool defaultWasNo = false;
};

TEST_F(RealMessageBoxes, EnterOnAConfirmationAnswersNo)
{
    AnswerNextBoxWith(Qt::Key_Return);
    EXPECT_EQ(ShowMessage(MessageKind::Confirmation, QStringLiteral("Delete the table?")), MessageAnswer::No);
    EXPECT_TRUE(defaultWasNo);

    // Yes stays one deliberate key away.
    AnswerNextBoxWith(Qt::Key_Y);
    EXPECT_EQ(ShowMessage(MessageKind::Confirmation, QStringLiteral("Delete the table?")), MessageAnswer::Yes);
}

} // namespace
