// SPDX-License-Identifier: Apache-2.0
// One deflated part inflated with ISA-L as it is read, its CRC-32 computed on
// the way and compared with the stored one at the end of the data, as zlib's
// path through libzip does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/bytes/UninitializedBytes.h"
#include "engine/opc/Inflater.h"

struct inflate_state;

namespace engine::opc {

class IsalInflate : public PartInflater {
  public:
    IsalInflate(Source source, std::uint32_t crc, std::string name);
    ~IsalInflate() override;
    IsalInflate(const IsalInflate&) = delete;
    IsalInflate& operator=(const IsalInflate&) = delete;

    std::size_t read(char* buffer, std::size_t n) override;

  private:
    [[noreturn]] void damaged(const std::string& why) const;
    void refill();

    Source source_;
    std::uint32_t crc_;
    std::string name_;
    std::unique_ptr<inflate_state> state_;
    UninitializedBytes input_;
    bool inputEnded_ = false, finished_ = false;
};

}  // namespace engine::opc
