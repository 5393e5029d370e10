// SPDX-License-Identifier: Apache-2.0
#include "enginetrim/TrimDriver.h"

#include <sys/resource.h>

#include <chrono>

#include "engine/Engine.h"
#include "trim/OpenTrimSave.h"

namespace enginetrim {
namespace {

using Steady = std::chrono::steady_clock;

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Builds the report from what the trimming tells its progress. Each timed
// event closes a stretch of work, whose time goes to the phase it ends.
class Recorder : public tess::TrimProgress {
  public:
    explicit Recorder(TrimReport& report) : report_(report) {}

    void workbookOpened() override { charge(report_.timings.open); }
    void sheetBegins(automation::Worksheet& sheet) override {
        charge(report_.timings.find);
        report_.sheets.emplace_back();
        try {
            report_.sheets.back().name = sheet.name();
        } catch (const automation::Error&) {
            // An unnamed sheet is still reported by its place.
        }
    }
    void contentEnds(Index lastRow, Index lastColumn) override {
        charge(report_.timings.find);
        current().lastRow = lastRow;
        current().lastColumn = lastColumn;
    }
    void usedRangeEnds(bool rows, Index last) override {
        charge(report_.timings.find);
        rows_ = rows;
        (rows ? current().usedLastRow : current().usedLastColumn) = last;
    }
    void deletionsDue(Index count) override {
        charge(report_.timings.find);
        due_ = count;
        refusedInPhase_ = 0;
    }
    void deletionRefused(const std::string& reason) override {
        ++refusedInPhase_;
        if (current().refused.empty()) {
            current().refused = reason;
        }
    }
    void deletionsDone(Index attempted) override {
        // The clock is read once a phase, not once a deletion: a million
        // readings would show in the very loop being timed.
        if (attempted == due_ || attempted == 0) {
            charge(report_.timings.deleteLoop);
        }
        if (attempted > 0) {
            (rows_ ? current().rowsDeleted : current().columnsDeleted) =
                attempted - refusedInPhase_;
        }
    }
    void workbookSaved() override { charge(report_.timings.save); }

  private:
    void charge(double& phase) {
        const auto now = Steady::now();
        phase += std::chrono::duration<double>(now - last_).count();
        last_ = now;
    }
    SheetTrim& current() {
        if (report_.sheets.empty()) {
            report_.sheets.emplace_back();
        }
        return report_.sheets.back();
    }

    TrimReport& report_;
    Steady::time_point last_ = Steady::now();
    bool rows_ = true;
    Index due_ = 0;
    Index refusedInPhase_ = 0;
};

}  // namespace

TrimReport trimWorkbook(const std::string& input, const std::string& output) {
    engine::registerAsExcelApplication();
    TrimReport report;
    Recorder recorder(report);
    tess::openTrimSave(
        input, [&] { return output; }, recorder);
    report.peakRssKb = peakRssKb();
    return report;
}

}  // namespace enginetrim
