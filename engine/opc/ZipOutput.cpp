// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/ZipOutput.h"

#include <zip.h>

#include <cstring>
#include <string>

#include "engine/core/EngineError.h"

namespace engine::opc {
namespace {

// Forwards each libzip source command to the ZipOutput registered as user data in the constructor;
// handle() catches every exception, so none crosses into libzip.
zip_int64_t callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
    return static_cast<ZipOutput*>(self)->handle(data, length, command);
}

}  // namespace

ZipOutput::ZipOutput(OutputFile& out) : out_(out) {
    zip_error_t error;
    zip_error_init(&error);
    // The source holds `this`, so this object must stay at its address while the archive lives,
    // which the deleted copy operations help keep.
    zip_source_t* source = zip_source_function_create(&callback, this, &error);
    if (source) {
        archive_ = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!archive_) {
            // A failed open leaves the source with the caller, so it is freed here; after a
            // successful open the archive owns it.
            zip_source_free(source);
        }
    }
    if (!archive_) {
        // The reason is copied out before zip_error_fini, since the message text belongs to
        // `error`.
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw EngineError(ErrorKind::WriteFailed, "cannot create the package (" + reason + ")");
    }
    zip_error_fini(&error);
}

// Still set only when close() was never called or failed; discarding drops the archive without
// writing it.
ZipOutput::~ZipOutput() {
    if (archive_) {
        zip_discard(archive_);
    }
}

void ZipOutput::close() {
    // zip_close drives the writes through handle(); on success libzip has freed the archive, and
    // clearing the pointer keeps the destructor from discarding it again.
    if (zip_close(archive_) == 0) {
        archive_ = nullptr;
        return;
    }
    const std::string reason = zip_strerror(archive_);
    // A stored exception is the output file's own error and says more than libzip's generic write
    // failure, so it wins; archive_ stays set and the destructor discards it.
    if (failure_) {
        std::rethrow_exception(failure_);
    }
    throw EngineError(ErrorKind::WriteFailed, "cannot write the package (" + reason + ")");
}

// libzip asks an output source to be readable and seekable too; the archive
// starts empty, so reading finds nothing.
std::int64_t ZipOutput::handle(void* data, std::uint64_t length, int command) {
    try {
        switch (command) {
            case ZIP_SOURCE_SUPPORTS:
                return ZIP_SOURCE_SUPPORTS_WRITABLE;
            case ZIP_SOURCE_STAT: {  // an empty file: libzip starts a new archive
                auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, nullptr);
                if (!st) {
                    errorCode_ = ZIP_ER_INVAL;
                    return -1;
                }
                zip_stat_init(st);
                st->valid = ZIP_STAT_SIZE;
                st->size = 0;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_REMOVE:
                errorCode_ = ZIP_ER_OPNOTSUPP;
                return -1;
            // libzip asks for the error after a command returned -1; the code the failing branch
            // left in errorCode_ is packed into `data`.
            case ZIP_SOURCE_ERROR: {
                zip_error_t error;
                zip_error_init_with_code(&error, errorCode_);
                const zip_int64_t size = zip_error_to_data(&error, data, length);
                zip_error_fini(&error);
                return size;
            }
            case ZIP_SOURCE_OPEN:
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_READ:
            case ZIP_SOURCE_SEEK:
            case ZIP_SOURCE_TELL:
            case ZIP_SOURCE_BEGIN_WRITE:
            case ZIP_SOURCE_COMMIT_WRITE:
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_FREE:
                // Nothing to open or release, and a read that returns 0 bytes is end of data,
                // which suits the empty starting archive.
                return 0;
            case ZIP_SOURCE_WRITE:
                // A failed write throws into the catch below, so reaching the return means every
                // byte was taken.
                out_.write(data, static_cast<std::size_t>(length));
                return static_cast<std::int64_t>(length);
            case ZIP_SOURCE_TELL_WRITE:
                return static_cast<std::int64_t>(out_.tell());
            case ZIP_SOURCE_SEEK_WRITE: {
                const auto* args =
                    ZIP_SOURCE_GET_ARGS(zip_source_args_seek_t, data, length, nullptr);
                if (!args) {
                    errorCode_ = ZIP_ER_INVAL;
                    return -1;
                }
                std::int64_t base = 0;
                // SEEK_CUR is relative to the write position (tell 100, offset -20 seeks to 80);
                // SEEK_END is refused.
                if (args->whence == SEEK_CUR) {
                    base = static_cast<std::int64_t>(out_.tell());
                } else if (args->whence != SEEK_SET) {
                    errorCode_ = ZIP_ER_INVAL;
                    return -1;
                }
                out_.seek(static_cast<std::uint64_t>(base + args->offset));
                return 0;
            }
            default:
                errorCode_ = ZIP_ER_OPNOTSUPP;
                return -1;
        }
    } catch (...) {
        // Kept for close() to rethrow; the -1 with ZIP_ER_WRITE makes zip_close fail.
        failure_ = std::current_exception();
        errorCode_ = ZIP_ER_WRITE;
        return -1;
    }
}

}  // namespace engine::opc
