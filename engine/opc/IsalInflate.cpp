// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/IsalInflate.h"

#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <limits>

#include "engine/core/EngineError.h"

namespace engine::opc {
namespace {

// Large enough that refills cost nothing beside inflating, small enough to
// stay in the cache with the output.
constexpr std::size_t kInputChunk = 64 * 1024;

}  // namespace

IsalInflate::IsalInflate(Source source, std::uint32_t crc, std::string name)
    : source_(std::move(source)),
      crc_(crc),
      name_(std::move(name)),
      // Not zeroed: the init sets what the inflater reads before writing.
      state_(new inflate_state),
      input_(kInputChunk) {
    isal_inflate_init(state_.get());
    // Raw deflate data with the gzip CRC-32 of the output kept, which is
    // the zip format's CRC.
    state_->crc_flag = ISAL_GZIP_NO_HDR;
}

IsalInflate::~IsalInflate() = default;

void IsalInflate::damaged(const std::string& why) const {
    throw EngineError(ErrorKind::DamagedPart,
                      "the part \"" + name_ + "\" is damaged (" + why + ")");
}

void IsalInflate::refill() {
    const std::size_t got = source_(input_.data(), input_.size());
    state_->next_in = reinterpret_cast<std::uint8_t*>(input_.data());
    state_->avail_in = static_cast<std::uint32_t>(got);
    inputEnded_ = got == 0;
}

std::size_t IsalInflate::read(char* buffer, std::size_t n) {
    if (finished_) {
        return 0;
    }
    const auto want = static_cast<std::uint32_t>(
        std::min<std::size_t>(n, std::numeric_limits<std::uint32_t>::max()));
    state_->next_out = reinterpret_cast<std::uint8_t*>(buffer);
    state_->avail_out = want;
    while (state_->avail_out > 0 && state_->block_state != ISAL_BLOCK_FINISH) {
        if (state_->avail_in == 0 && !inputEnded_) {
            refill();
        }
        const std::uint32_t inBefore = state_->avail_in, outBefore = state_->avail_out;
        if (isal_inflate(state_.get()) < 0) {
            damaged("its deflated data is invalid");
        }
        const bool moved = state_->avail_in != inBefore || state_->avail_out != outBefore;
        if (!moved && inputEnded_ && state_->block_state != ISAL_BLOCK_FINISH) {
            damaged("its deflated data ends early");
        }
    }
    const std::size_t produced = want - state_->avail_out;
    if (state_->block_state == ISAL_BLOCK_FINISH && produced == 0) {
        finished_ = true;
        if (state_->crc != crc_) {
            damaged("CRC error");
        }
    }
    return produced;
}

}  // namespace engine::opc
