// SPDX-License-Identifier: Apache-2.0
// The binary shared strings part decoded into its entries' bytes and encoded
// again with only the kept entries and true counts; every other record stays
// as written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/deep/StringConsolidation.h"

namespace engine::xlsb {

class SharedStringsPart : public StringsCodec {
  public:
    // Throws EngineError(DamagedPart) when a record is cut short.
    SharedStringsPart(std::string bytes, const std::string& partName);

    // Why the part holds something consolidation does not understand; empty
    // when it does not.
    const std::string& notUnderstood() const override { return notUnderstood_; }
    // Each entry's data: its text, runs and phonetic text as stored.
    const std::vector<std::string_view>& entries() const override { return entries_; }

    // Whether an entry has runs of rich or phonetic text, which name fonts
    // by number.
    bool namesFonts() const;

    // `references`: how many cells show a shared string.
    std::string encode(const StringPlan& plan, std::uint64_t references) const override;

  private:
    std::string bytes_;
    std::string notUnderstood_;
    std::size_t headData_ = 0, headEnd_ = 0;  // the counts, the end of their record
    std::size_t entriesBegin_ = 0, entriesEnd_ = 0;
    std::vector<std::string_view> entries_, records_;  // data alone, whole records
};

}  // namespace engine::xlsb
