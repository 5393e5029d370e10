// SPDX-License-Identifier: Apache-2.0
// The numbered steps of one workbook within a run. The first step that fails
// is reported once; the workbook's later steps are then skipped, since each
// of them would only fail again for a workbook that never opened, and the run
// goes on with the next workbook. Steps that keep the results aligned with
// the input list still run, and what was opened is still closed, quietly.
#pragma once

#include <QString>
#include <exception>
#include <utility>

#include "kernel/GuardedHandler.h"

namespace tess {

class WorkbookSteps {
  public:
    explicit WorkbookSteps(GuardedHandler& handler) : handler_(handler) {}

    bool failed() const { return failed_; }
    // The description of the failure that stopped the workbook's steps.
    const QString& failure() const { return failure_; }

    // A step of the workbook's work; skipped once one has failed. Returns
    // true when it ran without failing.
    template <class F>
    bool step(int line, F&& f) {
        if (failed_) {
            return false;
        }
        failed_ = !handler_.step(line, [&] {
            try {
                std::forward<F>(f)();
            } catch (...) {
                failure_ = describe(std::current_exception());
                throw;
            }
        });
        return !failed_;
    }

    // A step that yields a value; fallback when skipped or failed.
    template <class T, class F>
    T value(int line, F&& f, T fallback) {
        T result = fallback;
        step(line, [&] { result = std::forward<F>(f)(); });
        return result;
    }

    // A step every workbook needs whatever happened before (its row's place
    // in the results). Reported like any step until the workbook's first
    // failure, silent after it.
    template <class F>
    void always(int line, F&& f) {
        if (!failed_) {
            step(line, std::forward<F>(f));
            return;
        }
        quietly(std::forward<F>(f));
    }

    // Closing what was opened after a failure: the failure already reported
    // is the one the user needs to hear about.
    template <class F>
    static void quietly(F&& f) {
        try {
            std::forward<F>(f)();
        } catch (...) {
        }
    }

  private:
    GuardedHandler& handler_;
    bool failed_ = false;
    QString failure_;
};

}  // namespace tess
