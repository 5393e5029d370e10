// SPDX-License-Identifier: Apache-2.0
// A failed automation call is the program's one error value: what kind of
// failure it is, what the call was doing and to which file, and where in the
// file the fault lies when that is known. Front ends compose their sentences
// from these parts; none takes the text apart.
#pragma once

#include "errors/Error.h"

namespace automation {

using ErrorKind = errors::Kind;
using errors::Action;
using errors::Error;
using errors::kindCode;
using errors::Place;

}  // namespace automation
