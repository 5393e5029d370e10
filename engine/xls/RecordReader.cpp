// SPDX-License-Identifier: Apache-2.0
#include "engine/xls/RecordReader.h"

#include "engine/bytes/ByteReader.h"
#include "engine/core/EngineError.h"
#include "engine/xls/RecordTypes.h"

namespace engine::xls {

// The stream is kept as a view, so its bytes must outlive the reader; begin is not checked here,
// and next returns false at once when it lies at or past the end.
RecordReader::RecordReader(std::string_view stream, std::size_t begin, std::string where)
    : stream_(stream), position_(begin), where_(std::move(where)) {}

std::uint16_t RecordReader::one(std::string_view& data) {
    // Written as the bytes left rather than position_ + 4, which cannot wrap because next calls
    // here only while position_ is below the stream's size.
    if (stream_.size() - position_ < 4) {
        throw EngineError(ErrorKind::DamagedPart, "a record header is cut off by the stream's end",
                          where_, position_);
    }
    const ByteReader header(stream_.substr(position_, 4));
    const std::size_t length = header.u16At(2);
    // For example, with 10 bytes left after the header, a length of 12 throws and a length of 10
    // takes exactly the rest.
    if (stream_.size() - position_ - 4 < length) {
        throw EngineError(ErrorKind::DamagedPart, "a record runs past the end of the stream",
                          where_, position_);
    }
    data = stream_.substr(position_ + 4, length);
    position_ += 4 + length;
    // The type is read from the same 4-byte header after the position has already moved past the
    // record.
    return header.u16At(0);
}

bool RecordReader::next(Record& record) {
    if (position_ >= stream_.size()) {
        return false;
    }
    record.offset = position_;
    record.type = one(record.data);
    const std::size_t continuation = position_;
    // Only whole CONTINUE headers are read ahead; a tail of fewer than 4 bytes is left for the
    // next call, whose one then throws.
    while (stream_.size() - position_ >= 4 &&
           ByteReader(stream_).u16At(position_) == rt::Continue) {
        std::string_view ignored;
        one(ignored);
    }
    // The view spans every CONTINUE header and its data, so Record::end lands exactly where the
    // reader stopped.
    record.continuation = stream_.substr(continuation, position_ - continuation);
    return true;
}

void requireSize(const Record& record, std::size_t size, const char* name,
                 const std::string& where) {
    if (record.data.size() < size) {
        throw EngineError(ErrorKind::DamagedPart,
                          std::string("a ") + name + " record is shorter than its fields", where,
                          record.offset);
    }
}

}  // namespace engine::xls
