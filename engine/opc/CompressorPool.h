// SPDX-License-Identifier: Apache-2.0
// libdeflate's compressors kept for the next package. One at the
// near-optimal levels holds megabytes of tables; making two for every
// thread of every package, and faulting that memory in anew, cost more than
// deflating a small workbook's parts.
#pragma once

#include <libdeflate.h>

#include <memory>

namespace engine::opc {

struct CompressorFree {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorFree>;

// A compressor at `level`, from the pool or new; null when out of memory.
// Give it back with returnCompressor when done.
Compressor takeCompressor(int level);

// Keeps `compressor` (made at `level`) for a later takeCompressor, up to a
// few of each level; frees it beyond that.
void returnCompressor(int level, Compressor compressor);

// A compressor on loan for one scope.
class PooledCompressor {
  public:
    explicit PooledCompressor(int level) : level_(level), compressor_(takeCompressor(level)) {}
    ~PooledCompressor() { returnCompressor(level_, std::move(compressor_)); }
    PooledCompressor(const PooledCompressor&) = delete;
    PooledCompressor& operator=(const PooledCompressor&) = delete;

    libdeflate_compressor* get() const { return compressor_.get(); }

  private:
    int level_;
    Compressor compressor_;
};

}  // namespace engine::opc
