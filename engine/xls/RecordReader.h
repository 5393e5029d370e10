// SPDX-License-Identifier: Apache-2.0
// Walks the records of a BIFF stream: a 2-byte type, a 2-byte length and
// that many bytes of data. Every header and every length is checked against
// the stream, so a record never reaches past the bytes that hold it. Data too
// long for one record goes on in CONTINUE records; they are joined to the
// record they continue here, so no reader can separate them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::xls {

struct Record {
    std::uint16_t type = 0;
    std::size_t offset = 0;         // of the header, in the stream
    std::string_view data;          // the record's own data, without its CONTINUE records
    std::string_view continuation;  // the CONTINUE records after it, headers included

    bool continued() const { return !continuation.empty(); }
    std::size_t end() const { return offset + 4 + data.size() + continuation.size(); }
    // The record as stored with its CONTINUE records: what a verbatim copy writes.
    std::string_view raw(std::string_view stream) const {
        return stream.substr(offset, end() - offset);
    }
};

class RecordReader {
  public:
    RecordReader(std::string_view stream, std::size_t begin, std::string where);

    // The next record with its CONTINUE records; false at the end of the
    // stream. Throws EngineError(DamagedPart) when a header or its data runs
    // past the end.
    bool next(Record& record);
    std::size_t position() const { return position_; }
    const std::string& where() const { return where_; }

  private:
    // The type and data of the record at the position, which moves past it.
    std::uint16_t one(std::string_view& data);

    std::string_view stream_;
    std::size_t position_;
    std::string where_;
};

// Throws EngineError(DamagedPart) naming the record when it holds fewer than
// `size` bytes.
void requireSize(const Record& record, std::size_t size, const char* name,
                 const std::string& where);

}  // namespace engine::xls
