// SPDX-License-Identifier: Apache-2.0
#include "cli/Recompression.h"

namespace tess::cli {

// Function-local static: built on the first call, and every later caller gets the same object.
automation::SaveProgress& recompressProgress() {
    static automation::SaveProgress progress;
    return progress;
}

}  // namespace tess::cli
