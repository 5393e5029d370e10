// SPDX-License-Identifier: Apache-2.0
#include "engine/WorkbookSave.h"

#include <algorithm>

#include "engine/RecompressedSave.h"
#include "engine/core/EngineError.h"
#include "engine/ooxml/Consolidation.h"
#include "engine/opc/Recompress.h"
#include "engine/xlsb/Consolidation.h"

namespace engine {
namespace {

// Passes every byte on and remembers where the output ends: a zip writer
// goes back to complete headers, so the last position is not the size.
class MeasuredOutput : public OutputFile {
  public:
    // Positions are absolute, starting from next's own tell(), and end_ is the furthest reached.
    // Writing 100 bytes, seeking to 10 and writing 4 leaves at_ at 14 and end_ at 100.
    explicit MeasuredOutput(OutputFile& next) : next_(next), at_(next.tell()), end_(at_) {}
    void write(const void* data, std::size_t size) override {
        next_.write(data, size);
        at_ += size;
        end_ = std::max(end_, at_);
    }
    void seek(std::uint64_t offset) override {
        next_.seek(offset);
        at_ = offset;
    }
    std::uint64_t tell() const override { return at_; }
    std::uint64_t end() const { return end_; }
    using OutputFile::write;

  private:
    OutputFile& next_;
    std::uint64_t at_, end_;
};

// Counts the steps for the progress callback and asks before each whether
// the save is still wanted.
class Steps {
  public:
    // cancelled is asked before a step runs and progress is told after it ends. A cancelled save
    // therefore stops with only the earlier steps reported, and the cancelled step's work is never
    // begun.
    Steps(const SaveOptions& options, std::uint64_t total) : options_(options), total_(total) {}
    template <class F>
    void run(F&& step) {
        if (options_.cancelled && options_.cancelled()) {
            throw EngineError(ErrorKind::NotAllowed, "the save was cancelled");
        }
        step();
        if (options_.progress) {
            options_.progress(++done_, total_);
        }
    }

  private:
    const SaveOptions& options_;
    std::uint64_t total_, done_ = 0;
};

opc::RecompressLevels levelsOf(SaveMode mode) {
    return mode == SaveMode::Best ? opc::kBestLevels : opc::kStandardLevels;
}

}  // namespace

// bytesAfter is the furthest position reached in out, which equals the bytes written when out
// starts at zero.
ConsolidationReport consolidatePackage(Format format, const std::string& package, OutputFile& out) {
    MeasuredOutput measured(out);
    ConsolidationReport report = format == Format::BinaryWorkbook
                                     ? xlsb::consolidatePackage(package, measured)
                                     : ooxml::consolidatePackage(package, measured);
    report.bytesAfter = measured.end();
    return report;
}

SaveReport writeSave(const WorkbookFile& book, OutputFile& out, const SaveOptions& options) {
    const bool package = isPackage(book.format());
    const bool deep = package && options.deep;
    const bool recompress = package && options.mode != SaveMode::TrimOnly;
    // One step for writing, plus one each for the deep step and recompression: a package asked for
    // both counts 3, and a workbook that is not a package always counts 1.
    Steps steps(options, 1 + (deep ? 1 : 0) + (recompress ? 1 : 0));
    MeasuredOutput target(out);
    SaveReport report;
    // The deep step reads the package as a plain save writes it; a package
    // recompressed straight away is written as a draft, its new parts
    // barely deflated, since they are deflated again at once.
    const auto written = [&](NewParts newParts) {
        // newParts is captured by value because the outer lambda's parameter is gone by the time
        // throughTemporaryPackage calls the returned writer.
        return [&, newParts](OutputFile& to) { steps.run([&] { book.write(to, newParts); }); };
    };
    const auto recompressed = [&](const std::string& from) {
        steps.run([&] {
            report.recompression = opc::recompressPackage(
                from, target, options.threads, options.recompressing, levelsOf(options.mode));
        });
    };
    const auto consolidated = [&](const std::string& from, OutputFile& to) {
        steps.run([&] { report.deep = consolidatePackage(book.format(), from, to); });
    };
    // Neither step: the workbook goes straight into target, in final form.
    if (!deep && !recompress) {
        written(NewParts::Final)(target);
    } else if (!deep) {
        throughTemporaryPackage(written(NewParts::Draft), recompressed);
    } else if (!recompress) {
        throughTemporaryPackage(written(NewParts::Final),
                                [&](const std::string& trimmed) { consolidated(trimmed, target); });
    } else {
        // Both steps: the trimmed package is consolidated into a second temporary file, and
        // recompression reads that one into target. The first temporary file lasts until the inner
        // save returns.
        throughTemporaryPackage(written(NewParts::Final), [&](const std::string& trimmed) {
            throughTemporaryPackage([&](OutputFile& to) { consolidated(trimmed, to); },
                                    recompressed);
        });
    }
    // In every branch the last step writes into target, so its end is the size of the output.
    report.bytesWritten = target.end();
    return report;
}

SaveReport saveWorkbook(const WorkbookFile& book, const std::string& target,
                        const SaveOptions& options, const std::string& permissionsLike) {
    SaveReport report;
    // report is filled inside the callback; when saveChecked throws, nothing is returned.
    saveChecked(target, permissionsLike,
                [&](OutputFile& out) { report = writeSave(book, out, options); });
    return report;
}

SaveOptions saveOptionsOf(const automation::SaveArgs& args) {
    SaveOptions options;
    // Only mode, threads and the recompression counters come from args; deep, progress and
    // cancelled keep their defaults. A value outside the three cases leaves mode at Default.
    switch (args.recompression) {
        case automation::Recompression::None:
            options.mode = SaveMode::TrimOnly;
            break;
        case automation::Recompression::Standard:
            options.mode = SaveMode::Default;
            break;
        case automation::Recompression::Best:
            options.mode = SaveMode::Best;
            break;
    }
    options.threads = args.threads;
    options.recompressing = args.progress;
    return options;
}

}  // namespace engine
