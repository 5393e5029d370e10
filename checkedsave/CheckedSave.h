// SPDX-License-Identifier: Apache-2.0
// Writing an output so that no failure can pass for a saved file. The bytes
// go to a temporary file created exclusively beside the output; every write
// is checked, the file is flushed to disk and closed, renamed over the output
// and the folder's entry flushed too. Any failure removes the temporary file
// and leaves the output as it was (a failed folder flush comes after the
// rename: the output is complete, but the failure is still reported).
//
// Plain C++ and POSIX, so the engine and the program save the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "errors/Error.h"

namespace checkedsave {

enum class Step {
    OpenSource,   // opening the file a copy is made of
    ReadSource,   // reading it
    Create,       // making the temporary file beside the output
    Permissions,  // giving it the output's permissions
    Write,        // writing the bytes
    Flush,        // flushing them to disk
    Close,        // closing the file
    Rename,       // moving it over the output
    SyncFolder,   // flushing the folder's entry
};

// A step that failed, with the system's error number: the program's one
// error value, its kind told by the step (reading the file a copy is made
// of cannot_read, every other step write_failed), what() the system's text.
class SaveError : public errors::Error {
  public:
    SaveError(Step step, int error);
    Step step() const { return step_; }
    int error() const { return error_; }

  private:
    Step step_;
    int error_;
};

// The system's text for an error number: "No space left on device".
std::string systemReason(int error);

// The temporary file a save writes into: positioned writes, each checked to
// its last byte. A write the system accepts with nothing written is taken as
// a full disk, as is a file-size limit (EFBIG).
class TemporaryFile {
  public:
    explicit TemporaryFile(int fd) : fd_(fd) {}
    void write(const void* data, std::size_t size);  // throws SaveError(Write)
    void seek(std::uint64_t offset) { position_ = offset; }
    std::uint64_t tell() const { return position_; }

  private:
    int fd_;
    std::uint64_t position_ = 0;
};

using Fill = std::function<void(TemporaryFile& file)>;

// Past a file-size limit (ulimit -f) the system kills a writing process with
// SIGXFSZ, leaving its temporary file behind and no word why. Ignored, the
// write fails with EFBIG and is reported as a full disk is. Every save calls
// this; the programs call it at start too, for their other files.
void ignoreFileSizeSignal();

// Writes `target` through `target.XXXXXX`: `fill` writes the bytes. A link
// at target is replaced, never followed. A regular file replaced keeps its
// permissions and a new one gets what the umask allows, in both cases no
// wider than those of `input` (when it is given and can be read): a private
// workbook never gives a readable output. Throws SaveError for a failed step
// and passes on whatever `fill` throws; either way nothing is left behind.
void saveThrough(const std::string& target, const std::string& input, const Fill& fill);

// Writes `target` as a copy of the regular file `source` through saveThrough;
// a source that cannot be read is SaveError(OpenSource or ReadSource).
void copyThrough(const std::string& source, const std::string& target, const std::string& input);

}  // namespace checkedsave
