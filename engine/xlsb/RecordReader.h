// SPDX-License-Identifier: Apache-2.0
// The records of a binary workbook part, one at a time.
//
// A record is a type (one or two bytes, seven bits each), a size (one to four
// bytes, seven bits each) and that many bytes of data. Every size is checked
// against what the part still holds, so a record can never reach past its
// part; sizes past a bound are refused before anything is allocated for them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::xlsb {

struct Record {
    std::uint32_t type = 0;
    std::uint64_t offset = 0;  // of the record's first byte in its part
    std::string_view raw;      // header and data as stored, valid until next()
    std::string_view data;     // the data alone
};

// No record of a real worksheet comes near this; it bounds the memory one
// record may take.
inline constexpr std::size_t kMaxRecordSize = std::size_t{16} << 20;

class RecordReader {
  public:
    // Reads up to n bytes into the buffer; 0 at the end of the part.
    using Source = std::function<std::size_t(char* buffer, std::size_t n)>;

    // `part` names the part in error messages.
    RecordReader(Source source, std::string part);
    RecordReader(std::string_view bytes, std::string part);

    // The next record; false at the end of the part. Throws EngineError
    // (DamagedPart) when a record is cut short, LimitExceeded past the bound.
    bool next(Record& record);

    const std::string& part() const { return part_; }

  private:
    bool ensure(std::size_t n);  // at least n unread bytes buffered; false at the end

    Source source_;
    std::string part_;
    std::vector<char> buffer_;
    std::string_view memory_;
    bool inMemory_ = false;
    std::size_t pos_ = 0, end_ = 0;
    std::uint64_t base_ = 0;  // part offset of the buffer's first byte
    bool eof_ = false;
};

}  // namespace engine::xlsb
