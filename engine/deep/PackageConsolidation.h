// SPDX-License-Identifier: Apache-2.0
// The deep step over a saved workbook package: its cell formats and shared
// strings consolidated (FormatConsolidation, StringConsolidation), the
// worksheets renumbered to match, every other part copied with its
// compressed bytes. A step whose numbers are referred to somewhere this code
// does not understand is left out, and the report says why. The parts' own
// form (XML, binary records) is a format's codec, handed in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bytes/OutputFile.h"
#include "engine/deep/ConsolidationParts.h"
#include "engine/deep/ConsolidationReport.h"
#include "engine/deep/FormatConsolidation.h"
#include "engine/deep/SheetReferences.h"
#include "engine/deep/StringConsolidation.h"

namespace engine {

// How one format's parts are read and written.
struct PackageCodec {
    using Source = std::function<std::size_t(char* buffer, std::size_t n)>;
    using NumberMap = std::vector<std::int64_t>;
    // Decode the styles and shared strings parts; throw EngineError(DamagedPart).
    std::function<std::unique_ptr<StylesCodec>(std::string bytes, const std::string& part)> styles;
    std::function<std::unique_ptr<StringsCodec>(std::string bytes, const std::string& part)>
        strings;
    // What a worksheet uses, and the worksheet renumbered (a null map leaves
    // that kind as written).
    std::function<void(Source, const std::string& part, SheetReferences& into)> readSheet;
    std::function<void(Source, const std::string& part, const NumberMap* formats,
                       const NumberMap* strings, const std::function<void(std::string_view)>&)>
        writeSheet;
    // One past the highest font the text of parts other than the worksheets
    // names by number (kEveryFont: any may be named); none when absent.
    std::function<std::int64_t(const opc::Package&, const WorkbookParts&)> fontsNamedByText;
};

// A codec whose styles and strings parts are decoded by the classes given,
// each built from the part's bytes and name; the sheet functions are the
// caller's to set.
template <class Styles, class Strings>
PackageCodec partsCodec() {
    PackageCodec codec;
    codec.styles = [](std::string bytes, const std::string& part) {
        return std::make_unique<Styles>(std::move(bytes), part);
    };
    codec.strings = [](std::string bytes, const std::string& part) {
        return std::make_unique<Strings>(std::move(bytes), part);
    };
    return codec;
}

// Reads the package at `input` and writes it, consolidated, to `out`.
// Throws EngineError: damage in the package, or the output's WriteFailed.
ConsolidationReport consolidatePackage(const std::string& input, OutputFile& out,
                                       const PackageCodec& codec);

}  // namespace engine
