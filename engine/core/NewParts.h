// SPDX-License-Identifier: Apache-2.0
// How a save compresses the parts it writes anew: for keeping, or as a draft
// that the recompression inflates and deflates again straight away, where
// deflating well first would be work thrown away.
#pragma once

namespace engine {

enum class NewParts { Final, Draft };

}  // namespace engine
