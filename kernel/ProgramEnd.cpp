// SPDX-License-Identifier: Apache-2.0
#include "kernel/ProgramEnd.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "kernel/EventLoop.h"

namespace tess {
namespace {
struct Hooks {
    std::mutex mutex;
    std::map<int, std::function<void()>> work;
    int nextId = 1;
    std::function<void(int)> exitNow;
};
Hooks& hooks() {
    static Hooks h;
    return h;
}

// The self-pipe that carries a signal number from the handler to the loop.
int g_signalPipe[2] = {-1, -1};

void onSignal(int signalNumber) {
    const unsigned char n = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[0], &n, 1);
}

bool g_mainLoopRunning = false;

// Only when control sits in the main loop itself can the program end by
// leaving it: a yield or a nested loop (a modal box, or any loop before the
// main one starts) means some code is part-way through and would go on.
bool idleInMainLoop() {
    return g_mainLoopRunning && yieldDepth() == 0 && QThread::currentThread()->loopLevel() == 1;
}

}  // namespace

int onProgramEnd(std::function<void()> work) {
    std::lock_guard lock(hooks().mutex);
    const int id = hooks().nextId++;
    hooks().work.emplace(id, std::move(work));
    return id;
}

void removeProgramEndHook(int id) {
    std::lock_guard lock(hooks().mutex);
    hooks().work.erase(id);
}

void runProgramEndHooks() {
    std::map<int, std::function<void()>> pending;
    {
        std::lock_guard lock(hooks().mutex);
        pending.swap(hooks().work);
    }
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        it->second();
    }
}

void endProgram(int exitCode) {
    runProgramEndHooks();
    if (idleInMainLoop()) {
        QCoreApplication::exit(exitCode);
        return;
    }
    std::fflush(nullptr);
    std::function<void(int)> exitNow;
    {
        std::lock_guard lock(hooks().mutex);
        exitNow = hooks().exitNow;
    }
    if (exitNow) {
        exitNow(exitCode);
        return;
    }
    // Skips the destructors of objects the interrupted handler still uses.
    std::quick_exit(exitCode);
}

int runMainLoop() {
    g_mainLoopRunning = true;
    const int code = QCoreApplication::exec();
    g_mainLoopRunning = false;
    runProgramEndHooks();
    return code;
}

void setImmediateExit(std::function<void(int)> exitNow) {
    std::lock_guard lock(hooks().mutex);
    hooks().exitNow = std::move(exitNow);
}

void installTerminationSignals() {
    if (g_signalPipe[0] != -1 || !QCoreApplication::instance()) {
        return;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
        return;  // the program still ends on a signal, only without the hooks
    }
    auto* notifier =
        new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        unsigned char n = 0;
        if (::read(g_signalPipe[1], &n, 1) == 1) {
            endProgram(128 + n);
        }
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int s : {SIGINT, SIGTERM, SIGHUP}) {
        ::sigaction(s, &action, nullptr);
    }
}

}  // namespace tess
