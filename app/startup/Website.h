// SPDX-License-Identifier: Apache-2.0
// The occasional opening of the maker's web site at start-up.
#pragma once

#include <functional>

namespace tess {

// One uniform draw from 1 to 100, from a generator seeded with the seconds
// since midnight.
int drawOneToHundred();
// The same draw from a generator seeded with seed.
int drawWithSeed(unsigned seed);

// Opens the web site through the shell seam when the draw gives 7, about one
// start in a hundred. The draw is a parameter so tests can fix it.
void MaybeOpenWebsite(const std::function<int()>& draw = drawOneToHundred);

}  // namespace tess
