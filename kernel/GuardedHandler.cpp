// SPDX-License-Identifier: Apache-2.0
#include "kernel/GuardedHandler.h"

#include <stdexcept>

#include "kernel/ErrorReport.h"
#include "kernel/NativeName.h"

namespace tess {

GuardedHandler::GuardedHandler(const QString& window, const QString& handler)
    : location_(handlerLocation(window, handler)) {}

// The count goes up before the box shows, and the call returns only once the box is closed.
void GuardedHandler::report(int line, std::exception_ptr error) {
    ++failures_;
    ShowErrorReport(describe(error), location_, line);
}

// Rethrowing recovers the exception's type; anything not derived from std::exception gets the
// fixed text.
QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return nameFromNative(e.what());  // may name a file whose name is not UTF-8
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

}  // namespace tess
