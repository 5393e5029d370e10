// SPDX-License-Identifier: Apache-2.0
// The shared strings part decoded into its entries' bytes and encoded again
// with only the kept entries and true counts; everything else stays as
// written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/deep/StringConsolidation.h"

namespace engine::ooxml {

class SharedStringsPart : public StringsCodec {
  public:
    // Throws EngineError(DamagedPart) on malformed XML.
    SharedStringsPart(std::string text, const std::string& partName);

    // Why the part holds something consolidation does not understand; empty
    // when it does not.
    const std::string& notUnderstood() const override { return notUnderstood_; }
    // Each entry's bytes, from its start tag to its end tag.
    const std::vector<std::string_view>& entries() const override { return entries_; }

    // `references`: how many cells show a shared string.
    std::string encode(const StringPlan& plan, std::uint64_t references) const override;

  private:
    std::string text_;
    std::string notUnderstood_;
    std::size_t rootBegin_ = 0, rootEnd_ = 0;  // the root's start tag
    std::size_t entriesBegin_ = 0, entriesEnd_ = 0;
    std::vector<std::string_view> entries_;
};

}  // namespace engine::ooxml
