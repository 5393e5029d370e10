// SPDX-License-Identifier: Apache-2.0
#include "engine/media/LibjpegCalls.h"

// clang-format off
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace engine::media {
namespace {

// Decoding holds every coefficient of an image in memory; larger images are
// left as they are.
constexpr unsigned long long kMaxSamples = 1ULL << 28;
// This limits libjpeg's memory manager to 1 GiB for each decompress or compress object.
constexpr long kMaxMemory = 1L << 30;
// The output buffer starts at 64 KiB and doubles each time it fills.
constexpr std::size_t kFirstBuffer = 1 << 16;

// `manager` comes first, so the `err` pointer libjpeg passes back can be cast to the whole struct
// to reach `jump`.
struct ErrorJump {
    jpeg_error_mgr manager;
    std::jmp_buf* jump;
};

// libjpeg requires `error_exit` not to return, so this jumps back to the `setjmp` of the calling
// function.
[[noreturn]] void jumpOut(j_common_ptr info) {
    std::longjmp(*reinterpret_cast<ErrorJump*>(info->err)->jump, 1);
}

// Warnings (a truncated scan, a bad marker libjpeg stepped over) are counted,
// never printed: any of them means the file is left as it is.
void countWarning(j_common_ptr info, int level) {
    // libjpeg passes -1 for a warning. Non-negative levels are trace messages and are ignored.
    if (level < 0) {
        ++info->err->num_warnings;
    }
}

void printNothing(j_common_ptr) {}

// Both objects of a call are given the same jump buffer, so an error in either lands at the single
// `setjmp`.
void setUp(ErrorJump* error, std::jmp_buf* jump) {
    jpeg_std_error(&error->manager);
    error->manager.error_exit = jumpOut;
    error->manager.emit_message = countWarning;
    error->manager.output_message = printNothing;
    error->jump = jump;
}

// A destination growing in memory the caller frees, so an error anywhere
// leaves one pointer to release.
struct GrowingBuffer {
    jpeg_destination_mgr manager;
    unsigned char* data;
    std::size_t capacity;
};

// Runs when compression starts. On an allocation failure `data` stays null, so the error path's
// `std::free` releases nothing.
void startBuffer(j_compress_ptr info) {
    auto* buffer = reinterpret_cast<GrowingBuffer*>(info->dest);
    buffer->data = static_cast<unsigned char*>(std::malloc(kFirstBuffer));
    if (!buffer->data) {
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    }
    buffer->capacity = kFirstBuffer;
    buffer->manager.next_output_byte = buffer->data;
    buffer->manager.free_in_buffer = kFirstBuffer;
}

boolean growBuffer(j_compress_ptr info) {
    auto* buffer = reinterpret_cast<GrowingBuffer*>(info->dest);
    // libjpeg calls this only when the whole buffer is full, so writing resumes at the old
    // capacity. For example, 65,536 grows to 131,072, with output resuming at offset 65,536 and
    // 65,536 bytes free. If `realloc` fails, the old block stays in `data` for the error path to
    // free.
    auto* grown = static_cast<unsigned char*>(std::realloc(buffer->data, buffer->capacity * 2));
    if (!grown) {
        ERREXIT(info, JERR_OUT_OF_MEMORY);
    }
    buffer->data = grown;
    buffer->manager.next_output_byte = grown + buffer->capacity;
    buffer->manager.free_in_buffer = buffer->capacity;
    buffer->capacity *= 2;
    return TRUE;
}

// Nothing is flushed here. The caller works out the written size from `capacity` and
// `free_in_buffer`.
void endBuffer(j_compress_ptr) {}

// The product is taken in 64 bits. For example, 20,000 × 20,000 × 3 = 1.2 billion samples is above
// 2^28 = 268,435,456 and is refused.
bool tooLarge(const jpeg_decompress_struct& info) {
    return static_cast<unsigned long long>(info.image_width) * info.image_height *
               static_cast<unsigned long long>(info.num_components) >
           kMaxSamples;
}

}  // namespace

bool transcodeJpegOptimized(const unsigned char* file, std::size_t size, JpegBuffer* out) {
    jpeg_decompress_struct source;
    jpeg_compress_struct target;
    ErrorJump sourceError, targetError;
    GrowingBuffer buffer;
    std::jmp_buf jump;
    // Zeroing lets the jump path destroy structs whose create never ran and free a `data` pointer
    // that is still null.
    std::memset(&source, 0, sizeof source);
    std::memset(&target, 0, sizeof target);
    std::memset(&buffer, 0, sizeof buffer);
    setUp(&sourceError, &jump);
    setUp(&targetError, &jump);
    source.err = &sourceError.manager;
    target.err = &targetError.manager;
    // A non-zero return means an error handler jumped here. Both objects and any output are
    // released, and the call reports failure.
    if (setjmp(jump)) {
        jpeg_destroy_compress(&target);
        jpeg_destroy_decompress(&source);
        std::free(buffer.data);
        return false;
    }
    jpeg_create_decompress(&source);
    jpeg_create_compress(&target);
    source.mem->max_memory_to_use = kMaxMemory;
    target.mem->max_memory_to_use = kMaxMemory;
    jpeg_mem_src(&source, file, static_cast<unsigned long>(size));
    // Every APP0 to APP15 and COM segment is saved with up to 0xFFFF bytes, so each can be written
    // back whole.
    for (int app = 0; app < 16; ++app) {
        jpeg_save_markers(&source, JPEG_APP0 + app, 0xFFFF);
    }
    jpeg_save_markers(&source, JPEG_COM, 0xFFFF);
    jpeg_read_header(&source, TRUE);
    if (tooLarge(source)) {
        ERREXIT(&source, JERR_IMAGE_TOO_BIG);
    }
    // The quantised coefficients are read without decoding to pixels. Re-encoding them changes
    // only the entropy coding.
    jvirt_barray_ptr* coefficients = jpeg_read_coefficients(&source);
    jpeg_copy_critical_parameters(&source, &target);
    // `optimize_coding` makes libjpeg build Huffman tables from this image's own statistics.
    target.optimize_coding = TRUE;
    // The source's own JFIF and Adobe segments are copied below as they are.
    target.write_JFIF_header = FALSE;
    target.write_Adobe_marker = FALSE;
    target.restart_interval = source.restart_interval;
    if (source.progressive_mode) {
        // The target gets libjpeg's standard progressive scan sequence, not the source's own
        // scans.
        jpeg_simple_progression(&target);
    }
    buffer.manager.init_destination = startBuffer;
    buffer.manager.empty_output_buffer = growBuffer;
    buffer.manager.term_destination = endBuffer;
    target.dest = &buffer.manager;
    jpeg_write_coefficients(&target, coefficients);
    // Saved segments are written in their original order, after `jpeg_write_coefficients` and
    // before `jpeg_finish_compress`. A segment saved shorter than its original length aborts the
    // call.
    for (jpeg_saved_marker_ptr m = source.marker_list; m; m = m->next) {
        if (m->data_length != m->original_length) {
            ERREXIT(&source, JERR_BAD_LENGTH);
        }
        jpeg_write_marker(&target, m->marker, m->data, m->data_length);
    }
    jpeg_finish_compress(&target);
    jpeg_finish_decompress(&source);
    // A warning on either side fails the call, even though both objects finished.
    const bool clean =
        sourceError.manager.num_warnings == 0 && targetError.manager.num_warnings == 0;
    // Because of how `growBuffer` doubles, the capacity minus the free space is the byte count.
    // For example, a capacity of 131,072 with 64,536 free means 66,536 bytes were written.
    const std::size_t written = buffer.capacity - buffer.manager.free_in_buffer;
    jpeg_destroy_compress(&target);
    jpeg_destroy_decompress(&source);
    if (!clean) {
        std::free(buffer.data);
        return false;
    }
    // From here the caller owns `data` and must release it with `std::free`.
    out->data = buffer.data;
    out->size = written;
    return true;
}

bool jpegPixelsEqual(const unsigned char* a, std::size_t aSize, const unsigned char* b,
                     std::size_t bSize) {
    // Decodes both files fully and compares them one output row at a time.
    jpeg_decompress_struct first, second;
    ErrorJump firstError, secondError;
    std::jmp_buf jump;
    std::memset(&first, 0, sizeof first);
    std::memset(&second, 0, sizeof second);
    setUp(&firstError, &jump);
    setUp(&secondError, &jump);
    first.err = &firstError.manager;
    second.err = &secondError.manager;
    if (setjmp(jump)) {
        jpeg_destroy_decompress(&first);
        jpeg_destroy_decompress(&second);
        return false;
    }
    jpeg_create_decompress(&first);
    jpeg_create_decompress(&second);
    first.mem->max_memory_to_use = kMaxMemory;
    second.mem->max_memory_to_use = kMaxMemory;
    jpeg_mem_src(&first, a, static_cast<unsigned long>(aSize));
    jpeg_mem_src(&second, b, static_cast<unsigned long>(bSize));
    jpeg_read_header(&first, TRUE);
    jpeg_read_header(&second, TRUE);
    if (tooLarge(first) || tooLarge(second)) {
        // Either image being too large raises the error through `first`, and the shared jump
        // buffer sends both cases to the same cleanup.
        ERREXIT(&first, JERR_IMAGE_TOO_BIG);
    }
    jpeg_start_decompress(&first);
    jpeg_start_decompress(&second);
    // Rows are compared only when both images decode to the same dimensions, component count and
    // colour space.
    bool equal = first.output_width == second.output_width &&
                 first.output_height == second.output_height &&
                 first.output_components == second.output_components &&
                 first.out_color_space == second.out_color_space;
    if (equal) {
        const JDIMENSION stride = first.output_width * first.output_components;
        // The row buffers come from each object's image pool and are released when that object is
        // destroyed.
        JSAMPARRAY firstRow = (*first.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&first),
                                                         JPOOL_IMAGE, stride, 1);
        JSAMPARRAY secondRow = (*second.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&second),
                                                           JPOOL_IMAGE, stride, 1);
        // Stops at the first row that differs or fails to read.
        while (equal && first.output_scanline < first.output_height) {
            equal = jpeg_read_scanlines(&first, firstRow, 1) == 1 &&
                    jpeg_read_scanlines(&second, secondRow, 1) == 1 &&
                    std::memcmp(firstRow[0], secondRow[0], stride) == 0;
        }
    }
    // The decompression is finished only after every row was read. Otherwise destroying the
    // objects ends it.
    if (equal) {
        jpeg_finish_decompress(&first);
        jpeg_finish_decompress(&second);
    }
    // A warning from either decoder makes the result false, even when every row matched.
    equal = equal && firstError.manager.num_warnings == 0 && secondError.manager.num_warnings == 0;
    jpeg_destroy_decompress(&first);
    jpeg_destroy_decompress(&second);
    return equal;
}

}  // namespace engine::media
