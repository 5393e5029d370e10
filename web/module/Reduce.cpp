// SPDX-License-Identifier: Apache-2.0
// The one place where the WebAssembly module meets the engine. The page
// writes a workbook into the module's in-memory file system and calls
// tess_reduce or tess_explain with its path; they take the same road as
// tessaline-cli (engine::Document: open once, trim, one save with the deep
// step and the recompression as asked) and answer with the JSON object the
// command line prints for that workbook. Nothing here knows about files on a disk or a
// page: the paths are the in-memory file system's.
#include <emscripten/emscripten.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "automation/Automation.h"
#include "automation/Error.h"
#include "engine/Document.h"
#include "engine/Explain.h"
#include "web/module/Json.h"

// Tells the page how far the work is: a phase ("trimming", "saving") and a
// share done in per cent (negative while it cannot be known).
EM_JS(void, tess_report_progress, (const char* phase, double percent), {
    if (Module.onProgress) {
        Module.onProgress(UTF8ToString(phase), percent);
    }
});

namespace tess::web {
namespace {

// The largest a WebAssembly memory of 32-bit addresses grows to.
constexpr const char* kMemoryLimit = "4 GiB";

std::int64_t fileSize(const std::string& path) {
    struct stat s {};
    return ::stat(path.c_str(), &s) == 0 ? static_cast<std::int64_t>(s.st_size) : 0;
}

// The recompression's share done, passed on to the page part by part: the
// module has no thread that could read its counters while it works.
automation::SaveProgress* recompressionProgress() {
    static automation::SaveProgress progress;
    progress.done = 0;
    progress.total = 0;
    progress.advanced = [](std::uint64_t done, std::uint64_t total) {
        tess_report_progress("recompressing",
                             total == 0 ? -1.0 : 100.0 * double(done) / double(total));
    };
    return &progress;
}

// Passes the save's steps on to the page; the trim runs in one step.
engine::SaveOptions optionsOf(int mode, bool deep) {
    engine::SaveOptions options;
    options.mode = mode == 0   ? engine::SaveMode::TrimOnly
                   : mode == 2 ? engine::SaveMode::Best
                               : engine::SaveMode::Default;
    options.deep = deep;
    // No threads in this module: the parts are recompressed one at a time.
    options.threads = 0;
    options.recompressing = recompressionProgress();
    options.progress = [](std::uint64_t done, std::uint64_t total) {
        tess_report_progress("saving", total == 0 ? -1.0 : 100.0 * double(done) / double(total));
    };
    return options;
}

std::string keptSheetsJson(const engine::TrimReport& trim) {
    JsonArray array;
    for (const engine::SheetResult& sheet : trim.sheets) {
        if (!sheet.left) {
            continue;
        }
        const bool isProtected = sheet.cause == engine::RefusalCause::Protected;
        array.add(JsonObject()
                      .text("name", sheet.name)
                      .text("cause", isProtected ? "protected" : "table")
                      .text("reason", sheet.reason)
                      .str());
    }
    return array.str();
}

std::string outOfMemory(const std::string& input) {
    return "Cannot reduce " + input + ": it needs more memory than a browser gives a page (" +
           kMemoryLimit + ")";
}

// Fills the failure's fields as the command line's JSON has them.
void describeFailure(const std::string& input, const std::string& output, JsonObject& json) {
    try {
        throw;
    } catch (const automation::Error& e) {
        const std::string error =
            e.action() == automation::Action::Saving
                ? "Cannot save the reduced copy of " + input + " as " + output + ": " + e.reason()
                : std::string(e.what());
        json.text("error", error).text("kind", automation::kindCode(e.kind()));
        if (!e.place().part.empty()) {
            json.text("part", e.place().part);
        }
        if (e.place().offset) {
            json.number("offset", static_cast<std::int64_t>(*e.place().offset));
        }
    } catch (const std::bad_alloc&) {
        json.text("error", outOfMemory(input)).text("kind", "limit_exceeded");
    } catch (const std::exception& e) {
        json.text("error", e.what()).text("kind", "unknown");
    } catch (...) {
        json.text("error", "Unknown failure").text("kind", "unknown");
    }
}

std::string reduce(const std::string& input, const std::string& output, int mode, bool deep) {
    JsonObject json;
    json.text("input", input).text("output", output).number("bytes_before", fileSize(input));
    engine::TrimReport trimmed;
    try {
        engine::Document document = engine::Document::open(input);
        tess_report_progress("trimming", -1);
        trimmed = document.trim();
        document.save(output, optionsOf(mode, deep), input);
    } catch (...) {
        ::unlink(output.c_str());
        json.number("bytes_after", 0).text("status", "failed").raw("sheets_kept", "[]");
        describeFailure(input, output, json);
        return json.str();
    }
    return json.number("bytes_after", fileSize(output))
        .text("status", "reduced")
        .null("error")
        .raw("sheets_kept", keptSheetsJson(trimmed))
        .str();
}

struct Explanation {
    std::string input;
    engine::WorkbookFigures figures;
    std::optional<std::int64_t> bytesTrimmed, bytesDefault, bytesRecompressed;
    std::string trimError;
    std::optional<engine::ConsolidationReport> deep;
    std::string deepError;
    engine::TrimReport trim;
};

std::string describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return "it needs more memory than a browser gives a page (" + std::string(kMemoryLimit) +
               ")";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown failure";
    }
}

std::int64_t measured(const engine::Document& document, int mode, bool deep,
                      engine::SaveReport* report = nullptr) {
    const engine::SaveReport r = document.measure(optionsOf(mode, deep));
    if (report) {
        *report = r;
    }
    return static_cast<std::int64_t>(r.bytesWritten);
}

// The same steps as the command line's --explain: the workbook opened once,
// its sheets read before the trim, each saving measured by the save itself.
Explanation explain(const std::string& input) {
    Explanation e{input, engine::explainContainer(input), {}, {}, {}, {}, {}, {}, {}};
    std::optional<engine::Document> document;
    try {
        document.emplace(engine::Document::open(input));
    } catch (const automation::Error& error) {
        e.trimError = error.what();
        e.figures.damage.push_back(engine::damageOf("worksheets", error));
        return e;
    } catch (...) {
        e.trimError = describe(std::current_exception());
        e.figures.damage.push_back(engine::Damage{{}, "worksheets", {}, {}, e.trimError});
        return e;
    }
    for (const engine::SheetInfo& sheet : document->extents()) {
        engine::addSheet(e.figures, sheet);
    }
    try {
        tess_report_progress("trimming", -1);
        e.trim = document->trim();
        e.bytesTrimmed = measured(*document, 0, false);
    } catch (...) {
        e.trimError = describe(std::current_exception());
        return e;
    }
    if (!engine::isPackage(document->format())) {
        e.bytesDefault = e.bytesTrimmed;
        e.deepError = "legacy workbooks' cell formats and strings are kept as they are";
        return e;
    }
    try {
        e.deep = document->measure(optionsOf(0, true)).deep;
    } catch (const automation::Error& error) {
        e.deepError = error.reason();
    }
    try {
        engine::SaveReport standard;
        e.bytesDefault = measured(*document, 1, false, &standard);
        const auto r = standard.recompression.value_or(engine::opc::RecompressResult{});
        e.figures.pictures =
            engine::PictureFigures{r.pngParts, r.jpegParts, r.picturePartsSmaller,
                                   r.picturePartBytesBefore, r.picturePartBytesAfter};
        e.bytesRecompressed = measured(*document, 2, false);
    } catch (const automation::Error& error) {
        e.trimError = "Cannot recompress " + input + ": " + error.reason();
    } catch (const std::exception& error) {
        e.trimError = error.what();
    }
    return e;
}

std::string deepJson(const engine::ConsolidationReport& r) {
    return JsonObject()
        .number("cell_formats", r.cellFormats)
        .number("unused_cell_formats", r.unusedFormats)
        .number("duplicate_cell_formats", r.duplicateFormats)
        .number("fonts_removed", r.fontsRemoved)
        .number("fills_removed", r.fillsRemoved)
        .number("borders_removed", r.bordersRemoved)
        .number("styles_bytes_before", static_cast<std::int64_t>(r.stylesBefore))
        .number("styles_bytes_after", static_cast<std::int64_t>(r.stylesAfter))
        .textOrNull("formats_skipped", r.formatsSkipped)
        .number("shared_strings", r.strings)
        .number("duplicate_strings", r.duplicateStrings)
        .number("unused_strings", r.unusedStrings)
        .boolean("string_counts_wrong", r.stringCountsWrong)
        .textOrNull("strings_skipped", r.stringsSkipped)
        .number("bytes_before", static_cast<std::int64_t>(r.bytesBefore))
        .number("bytes_after", static_cast<std::int64_t>(r.bytesAfter))
        .str();
}

std::string picturesJson(const engine::WorkbookFigures& f) {
    if (f.encrypted) {
        return JsonObject().boolean("encrypted", true).str();
    }
    if (f.container == "compound file") {
        return JsonObject().boolean("kept_as_they_are", true).str();
    }
    if (!f.pictures) {
        return "null";
    }
    return JsonObject()
        .number("png", f.pictures->png)
        .number("jpeg", f.pictures->jpeg)
        .number("smaller", f.pictures->smaller)
        .number("bytes_before", static_cast<std::int64_t>(f.pictures->bytesBefore))
        .number("bytes_after", static_cast<std::int64_t>(f.pictures->bytesAfter))
        .str();
}

std::string explanationJson(const Explanation& e) {
    const auto& f = e.figures;
    JsonArray sheets, parts, damage;
    for (const auto& s : f.sheets) {
        JsonObject o;
        o.text("name", s.name)
            .text("used_range", engine::rangeName(s.usedRange))
            .number("last_content_row", s.lastContentRow)
            .number("last_content_row_column", s.lastContentRowColumn)
            .number("last_content_column", s.lastContentColumn)
            .number("last_content_column_row", s.lastContentColumnRow);
        if (s.recordBytes) {
            o.number("record_bytes", static_cast<std::int64_t>(*s.recordBytes));
        }
        sheets.add(o.str());
    }
    for (const auto& p : f.parts) {
        JsonObject o;
        o.text("name", p.name)
            .text("kind", p.kind)
            .number("compressed", static_cast<std::int64_t>(p.compressed))
            .number("uncompressed", static_cast<std::int64_t>(p.size));
        if (p.cellFormats) {
            o.number("cell_formats", *p.cellFormats)
                .number("named_styles", p.namedStyles.value_or(0));
        }
        parts.add(o.str());
    }
    for (const auto& d : f.damage) {
        JsonObject o;
        o.text("kind", d.kind ? automation::kindCode(*d.kind) : "unknown")
            .text("where", d.where)
            .text("error", d.reason);
        if (!d.part.empty()) {
            o.text("part", d.part);
        }
        if (d.offset) {
            o.number("offset", static_cast<std::int64_t>(*d.offset));
        }
        damage.add(o.str());
    }
    return JsonObject()
        .text("input", e.input)
        .number("bytes", static_cast<std::int64_t>(f.fileSize))
        .text("container", f.container)
        .raw("sheets", sheets.str())
        .raw("parts", parts.str())
        .number("bytes_trimmed", e.bytesTrimmed)
        .number("bytes_recompressed", e.bytesRecompressed)
        .number("bytes_default", e.bytesDefault)
        .textOrNull("trim_error", e.trimError)
        .raw("sheets_kept", keptSheetsJson(e.trim))
        .raw("damage", damage.str())
        .raw("pictures", picturesJson(f))
        .raw("deep", e.deep ? deepJson(*e.deep) : "null")
        .textOrNull("deep_error", e.deepError)
        .str();
}

char* handOver(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

}  // namespace
}  // namespace tess::web

extern "C" {

// Reduces the workbook at `input` into `output`; mode 0 trims only, 1 is the
// default, 2 the best. Returns the command line's JSON line (without its
// newline), to be given back with tess_free.
EMSCRIPTEN_KEEPALIVE char* tess_reduce(const char* input, const char* output, int mode, int deep) {
    return tess::web::handOver(tess::web::reduce(input, output, mode, deep != 0));
}

// What --explain --json says about the workbook at `input`.
EMSCRIPTEN_KEEPALIVE char* tess_explain(const char* input) {
    try {
        return tess::web::handOver(tess::web::explanationJson(tess::web::explain(input)));
    } catch (...) {
        // Only running out of memory gets here: the figures never throw.
        return nullptr;
    }
}

EMSCRIPTEN_KEEPALIVE void tess_free(char* text) {
    std::free(text);
}
}
