// SPDX-License-Identifier: Apache-2.0
// Ending the program: the hooks run once, newest first, and a close that
// arrives while a handler yields ends the process on the spot.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include "kernel/EventLoop.h"
#include "kernel/ProgramEnd.h"

TEST(ProgramEnd, HooksRunOnceNewestFirstAndCanBeWithdrawn) {
    QStringList ran;
    tess::onProgramEnd([&] { ran << "first"; });
    const int withdrawn = tess::onProgramEnd([&] { ran << "withdrawn"; });
    tess::onProgramEnd([&] { ran << "last"; });
    tess::removeProgramEndHook(withdrawn);
    tess::runProgramEndHooks();
    tess::runProgramEndHooks();
    EXPECT_EQ(ran, (QStringList{"last", "first"}));
}

TEST(ProgramEnd, EndingDuringAYieldEndsAtOnceAfterTheHooks) {
    QStringList events;
    tess::setImmediateExit([&](int code) { events << QStringLiteral("exit %1").arg(code); });
    tess::onProgramEnd([&] { events << "hook"; });

    // Idle in the main loop: the loop is simply asked to finish.
    QTimer::singleShot(0, [] { tess::endProgram(0); });
    EXPECT_EQ(tess::runMainLoop(), 0);
    EXPECT_EQ(events, QStringList{"hook"});

    // Part-way through a handler that yields, or before the main loop runs:
    // the process ends there.
    tess::onProgramEnd([&] { events << "hook"; });
    QTimer::singleShot(0, [] { tess::endProgram(3); });
    tess::Pause(0.05);
    EXPECT_EQ(events, (QStringList{"hook", "hook", "exit 3"}));
    tess::endProgram(4);
    EXPECT_EQ(events.last(), QStringLiteral("exit 4"));
    EXPECT_EQ(tess::yieldDepth(), 0);
    tess::setImmediateExit(nullptr);
}
