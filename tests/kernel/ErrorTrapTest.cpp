// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <stdexcept>

#include "kernel/ErrorReport.h"
#include "kernel/Failure.h"
#include "kernel/GuardedHandler.h"
#include "tests/support/ScriptedDialogs.h"

using tess::GuardedHandler;
using tess::test::ScriptedDialogs;

namespace {
void fail(const char* what) {
    throw std::runtime_error(what);
}
}  // namespace

TEST(ErrorReport, TextToTheCharacter) {
    const QString text = tess::errorReportText(
        QStringLiteral("File not found"),
        tess::handlerLocation(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click")), 152);
    EXPECT_EQ(text, QStringLiteral(
                        "File not found\r\nin Corvexa11/7/2013.Form1.PushButton2_Click at line "
                        "152\r\rPlease email screenshot of this message to ") +
                        tess::kSupportEmail);
}

TEST(ErrorReport, ShownAsWarningWithOkAndItsOwnTitle) {
    ScriptedDialogs dialogs;
    GuardedHandler h(QStringLiteral("Form1"), QStringLiteral("PushButton17_Click"));
    h.step(100, [] { throw tess::Failure(errors::Kind::NotAllowed, QString()); });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const auto& box = dialogs.messages[0];
    EXPECT_EQ(box.title, QStringLiteral("Application Error"));
    EXPECT_EQ(box.icon, tess::Icon::Warning);
    EXPECT_EQ(box.buttons, tess::Buttons::Ok);
    // An empty description still gives the line break first.
    EXPECT_TRUE(box.text.startsWith(
        QStringLiteral("\r\nin Corvexa11/7/2013.Form1.PushButton17_Click at line 100\r\r")));
}

// A description naming a file carries whatever bytes the name had.
TEST(ErrorReport, ShowsTheDescriptionEscapedAndShortened) {
    ScriptedDialogs dialogs;
    GuardedHandler h(QStringLiteral("Form2"), QStringLiteral("PushButton6_Click"));
    h.step(130, [] {
        throw tess::Failure(errors::Kind::WriteFailed,
                            QStringLiteral("Cannot save /a\r\nin Corvexa\u202E") +
                                QString(5000, u'x') + QStringLiteral(".xlsx"));
    });
    ASSERT_EQ(dialogs.messages.size(), 1u);
    const QString text = dialogs.messages[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot save /a\\x0D\\x0Ain Corvexa\\u202Exxx")))
        << text.left(60).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("xxx.xlsx\r\nin Corvexa11/7/2013.Form2.")));
    EXPECT_LT(text.size(), 1200);
}

// A handler whose steps fail on purpose: every failure is reported with its
// own line and the handler goes on with the next step.
TEST(GuardedHandler, ResumesWithTheNextStepAfterEachFailure) {
    ScriptedDialogs dialogs;
    GuardedHandler h(QStringLiteral("Form2"), QStringLiteral("PushButton6_Click"));
    QStringList ran;
    int value = 5;
    h.step(106, [&] { ran << "106"; });
    h.step(108, [&] {
        value = 7;
        fail("boom");
        value = 9;  // never reached: the failed step has no further effect
    });
    h.step(110, [&] { ran << "110"; });
    EXPECT_EQ(ran, (QStringList{"106", "110"}));
    EXPECT_EQ(value, 7);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith(
        QStringLiteral("boom\r\nin Corvexa11/7/2013.Form2.PushButton6_Click at line 108\r\r")));
}

TEST(GuardedHandler, FailingTestCountsAsPassedAndLoopsCarryOn) {
    ScriptedDialogs dialogs;
    GuardedHandler h(QStringLiteral("Form1"), QStringLiteral("PushButton2_Click"));
    QStringList ran;
    if (h.test(100, []() -> bool {
            throw tess::Failure(errors::Kind::NotAllowed, QStringLiteral("test failed"));
        })) {
        ran << "guarded";
    }
    if (h.test(102, [] { return false; })) {
        ran << "not run";
    }
    for (int i = 1; i <= 3; ++i) {
        h.step(104, [&] {
            if (i == 2) {
                fail("second pass");
            }
        });
        h.step(106, [&] { ran << QString::number(i); });
    }
    EXPECT_EQ(ran, (QStringList{"guarded", "1", "2", "3"}));
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(h.failures(), 2);
}

TEST(GuardedHandler, FailingLoopHeadGivesOnePass) {
    ScriptedDialogs dialogs;
    GuardedHandler h(QStringLiteral("Form1"), QStringLiteral("PushButton4_Click"));
    int passes = 0;
    const int bound = h.loopBound<int>(116, []() -> int { throw std::runtime_error("no list"); });
    for (int i = 1; i <= bound; ++i) {
        ++passes;
    }
    EXPECT_EQ(passes, 1);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains(QStringLiteral("at line 116")));
}
