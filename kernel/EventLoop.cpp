// SPDX-License-Identifier: Apache-2.0
#include "kernel/EventLoop.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "automation/Registry.h"

namespace tess {
namespace {

int g_yieldDepth = 0;

struct YieldScope {
    YieldScope() { ++g_yieldDepth; }
    ~YieldScope() { --g_yieldDepth; }
    YieldScope(const YieldScope&) = delete;
    YieldScope& operator=(const YieldScope&) = delete;
};

// Runs a local event loop until the deadline: the thread sleeps between
// events instead of spinning. Without an application object there is nothing
// to run, so it just sleeps.
void runEventsUntil(const QDeadlineTimer& deadline) {
    const YieldScope yielding;
    const qint64 left = std::max<qint64>(0, deadline.remainingTime());
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(left));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

void yieldToEventLoop() {
    if (QCoreApplication::instance()) {
        const YieldScope yielding;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

int yieldDepth() {
    return g_yieldDepth;
}

void Pause(double seconds) {
    const auto ms = static_cast<qint64>(seconds * 1000.0);
    runEventsUntil(QDeadlineTimer(ms, Qt::PreciseTimer));
}

void runOffThread(const std::function<void()>& work) {
    std::exception_ptr failure;
    const auto guarded = [&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    };
    if (!QCoreApplication::instance()) {
        std::thread(guarded).join();
    } else {
        const YieldScope yielding;
        QEventLoop loop;
        std::thread worker([&] {
            guarded();
            // Queued: the loop may not have started yet, and quitting it
            // belongs to its own thread. Dropped if the loop is gone.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        // The loop also ends when the application exits; the work still
        // has to finish before anything it uses goes away.
        worker.join();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void installAutomationWaitHook() {
    automation::setWaitHook([](automation::Clock::time_point until) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - automation::Clock::now());
        runEventsUntil(QDeadlineTimer(std::max<qint64>(0, left.count()), Qt::PreciseTimer));
    });
}

}  // namespace tess
