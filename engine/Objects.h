// The engine's automation objects: application, workbooks, worksheets and
// ranges over the workbook files an instance has open.
#pragma once

#include <memory>

#include "Automation.h"

namespace engine {

// A new, separate instance.
std::shared_ptr<automation::Application> createApplication();
// An instance of this process that is still referenced and has not quit.
std::shared_ptr<automation::Application> runningApplication();

}  // namespace engine
