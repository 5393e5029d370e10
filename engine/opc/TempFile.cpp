// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/TempFile.h"

#include <cerrno>

#include "engine/bytes/DiskFile.h"
#include "engine/core/EngineError.h"

namespace engine::opc {

TempFile temporaryFile() {
    TempFile file(std::tmpfile());
    if (!file) {
        throw EngineError(ErrorKind::WriteFailed,
                          "cannot create a temporary file (" + systemReason(errno) + ")");
    }
    return file;
}

void writeAll(std::FILE* file, std::string_view bytes) {
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
        throw EngineError(ErrorKind::WriteFailed,
                          "cannot write a temporary file (" + systemReason(errno) + ")");
    }
}

TempFile temporaryFileWith(std::string_view bytes) {
    TempFile file = temporaryFile();
    writeAll(file.get(), bytes);
    return file;
}

}  // namespace engine::opc
