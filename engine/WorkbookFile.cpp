// SPDX-License-Identifier: Apache-2.0
#include "engine/WorkbookFile.h"

#include "automation/Automation.h"
#include "checkedsave/CheckedSave.h"
#include "engine/core/EngineError.h"

namespace engine {
namespace {

// The formats write through OutputFile; the checked save's temporary file
// takes the bytes, and a failed write keeps the engine's kind.
class SavedFile : public OutputFile {
  public:
    // Holds a reference to the checked save's file, so it is used only inside the callback that
    // saveThrough runs while that file exists.
    explicit SavedFile(checkedsave::TemporaryFile& file) : file_(file) {}
    void write(const void* data, std::size_t size) override {
        // A SaveError from the file becomes an EngineError of the same kind, so a format's writer
        // sees only engine errors.
        try {
            file_.write(data, size);
        } catch (const checkedsave::SaveError& e) {
            throw EngineError(e.kind(), e.what());
        }
    }
    void seek(std::uint64_t offset) override { file_.seek(offset); }
    std::uint64_t tell() const override { return file_.tell(); }
    using OutputFile::write;

  private:
    checkedsave::TemporaryFile& file_;
};

// What went wrong in a step of the save, in the words of the save's message.
std::string stepReason(const checkedsave::SaveError& e) {
    // Create, Rename and SyncFolder each get a phrase saying which step failed; any other step
    // passes its message as it is.
    switch (e.step()) {
        case checkedsave::Step::Create:
            return "cannot create a file in its folder (" + std::string(e.what()) + ")";
        case checkedsave::Step::Rename:
            return "cannot move the written file into place (" + std::string(e.what()) + ")";
        case checkedsave::Step::SyncFolder:
            return "cannot flush its folder to disk (" + std::string(e.what()) + ")";
        default:
            return e.what();
    }
}

}  // namespace

WorkbookFile::WorkbookFile(std::string path, const DocumentOpener& open) : path_(std::move(path)) {
    // Errors from the opener become an automation::Error naming path_, keeping the place the
    // EngineError reports. Running out of memory is reported as LimitExceeded.
    try {
        document_ = open(path_);
    } catch (const EngineError& e) {
        throw automation::Error(e.kind(), automation::Action::Opening, path_, e.what(),
                                {e.where(), e.offset()});
    } catch (const std::bad_alloc&) {
        throw automation::Error(ErrorKind::LimitExceeded, automation::Action::Opening, path_,
                                "not enough memory");
    }
}

void saveChecked(const std::string& target, const std::string& input,
                 const std::function<void(OutputFile& out)>& write) {
    // An empty target is refused before the checked save touches any file.
    if (target.empty()) {
        throw automation::Error("Cannot save the workbook: no file name was given");
    }
    const auto failed = [&](ErrorKind kind, const std::string& reason, automation::Place place) {
        return automation::Error(kind, automation::Action::Saving, target, reason,
                                 std::move(place));
    };
    try {
        checkedsave::saveThrough(target, input, [&](checkedsave::TemporaryFile& file) {
            SavedFile disk(file);
            write(disk);
        });
    } catch (const checkedsave::SaveError& e) {
        throw failed(e.kind(), stepReason(e), {});
    } catch (const EngineError& e) {
        throw failed(e.kind(), e.what(), {e.where(), e.offset()});
    } catch (const std::bad_alloc&) {
        throw failed(ErrorKind::LimitExceeded, "not enough memory", {});
    } catch (const automation::Error&) {
        throw;
    } catch (const std::exception& e) {
        throw failed(ErrorKind::WriteFailed, e.what(), {});
    }
}

void WorkbookFile::saveAs(const std::string& target) const {
    // The opened file's own path lends its permissions, and new parts are written in their final
    // form.
    saveChecked(target, path_, [&](OutputFile& disk) { write(disk, NewParts::Final); });
}

void WorkbookFile::write(OutputFile& out, NewParts newParts) const {
    document_->write(out, newParts);
}

}  // namespace engine
