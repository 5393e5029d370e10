// SPDX-License-Identifier: Apache-2.0
// The built-in names that hold plain cell addresses (see sheet/NameAreas), as
// the workbook part writes them: a text of addresses, read into areas and
// written back. Every other name and every formula stays as written: the
// deleted cells were empty, so references into them read the same.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/sheet/NameAreas.h"

namespace engine::ooxml {

struct SheetTrim {
    std::string name;  // the sheet's name as listed in the workbook
    NameTarget target;
};

// The workbook part with those names clipped to the cells each sheet keeps.
// A name lying wholly in deleted cells becomes the sheet's used range rather
// than an error value. A name whose text is not a plain list of addresses of
// one of `sheets` is left alone.
std::string clipBuiltInNames(std::string_view workbookXml, const std::vector<SheetTrim>& sheets);

}  // namespace engine::ooxml
