// SPDX-License-Identifier: Apache-2.0
// The numbered-step error trap of every push-button handler.
//
// Each numbered step runs guarded: a step that throws shows the common error
// report with the step's number, and the handler carries on with its next
// step. Nothing is rolled back; variables keep the values they had.
//
//   GuardedHandler h("Form1", "PushButton6_Click");
//   h.step(100, [&] { list.clear(); });
//
// A conditional's test that fails counts as passed (the statements it guards
// run), and a failing loop head gives one pass through the body, because in
// both cases the statement after the failed one is the first one guarded.
#pragma once

#include <QString>
#include <exception>
#include <utility>

namespace tess {

class GuardedHandler {
  public:
    GuardedHandler(const QString& window, const QString& handler);

    const QString& location() const { return location_; }

    // Runs one step. Returns false when it failed (after the report closed).
    template <class F>
    bool step(int line, F&& f) {
        try {
            std::forward<F>(f)();
            return true;
        } catch (...) {
            report(line, std::current_exception());
            return false;
        }
    }

    // Runs a step that yields a value; on failure, reports and returns fallback.
    template <class T, class F>
    T value(int line, F&& f, T fallback) {
        try {
            return std::forward<F>(f)();
        } catch (...) {
            report(line, std::current_exception());
            return fallback;
        }
    }

    // The test of a conditional: its result, or true when the test failed.
    template <class P>
    bool test(int line, P&& predicate) {
        return value<bool>(line, std::forward<P>(predicate), true);
    }

    // The bound of a counted loop (For i = 1 To bound): one pass when it failed.
    template <class T, class F>
    T loopBound(int line, F&& f) {
        return value<T>(line, std::forward<F>(f), T{1});
    }

    // How many reports this handler has shown.
    int failures() const { return failures_; }

  private:
    void report(int line, std::exception_ptr error);

    QString location_;
    int failures_ = 0;
};

// The description of a caught exception: its what() text, read as UTF-8.
QString describe(std::exception_ptr error);

}  // namespace tess
