// A spreadsheet application that starts and does nothing else: enough for
// code that only checks whether "Excel.Application" can be created.
#pragma once

#include "automation/Automation.h"

namespace tess::test {

class IdleApplication : public automation::Application {
  public:
    std::string value() const override { return "Microsoft Excel"; }
    std::shared_ptr<automation::Workbooks> workbooks() override {
        throw automation::Error("no workbooks in this stand-in");
    }
    void wait(automation::Clock::time_point) override {}
    void quit() override {}
};

}  // namespace tess::test
