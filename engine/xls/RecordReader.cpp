#include "engine/xls/RecordReader.h"

#include "engine/core/EngineError.h"
#include "engine/xls/Bytes.h"

namespace engine::xls {

RecordReader::RecordReader(std::string_view stream, std::size_t begin, std::string where)
    : stream_(stream), position_(begin), where_(std::move(where)) {}

bool RecordReader::next(Record& record) {
    if (position_ >= stream_.size()) {
        return false;
    }
    if (stream_.size() - position_ < 4) {
        throw EngineError(ErrorKind::DamagedPart, "a record header is cut off by the stream's end",
                          where_, position_);
    }
    const std::size_t length = get16(stream_, position_ + 2);
    if (stream_.size() - position_ - 4 < length) {
        throw EngineError(ErrorKind::DamagedPart, "a record runs past the end of the stream",
                          where_, position_);
    }
    record.type = get16(stream_, position_);
    record.offset = position_;
    record.data = stream_.substr(position_ + 4, length);
    position_ += 4 + length;
    return true;
}

std::optional<std::uint16_t> RecordReader::peekType() const {
    if (stream_.size() < 4 || position_ > stream_.size() - 4) {
        return std::nullopt;
    }
    return get16(stream_, position_);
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
