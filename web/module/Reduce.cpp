// SPDX-License-Identifier: Apache-2.0
// The one place where the WebAssembly module meets the engine. The page
// writes a workbook into the module's in-memory file system and calls
// tess_reduce or tess_explain with its path; they take the same steps as
// tessaline-cli (open on a fresh instance, trim, then the deep step and the
// recompression as asked) and answer with the JSON object the command line
// prints for that workbook. Nothing here knows about files on a disk or a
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

#include "automation/Error.h"
#include "engine/Engine.h"
#include "engine/Explain.h"
#include "trim/KeptSheets.h"
#include "trim/OpenTrimSave.h"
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

std::string extensionOf(const std::string& path) {
    const auto dot = path.rfind('.');
    const auto slash = path.rfind('/');
    return dot == std::string::npos || (slash != std::string::npos && dot < slash)
               ? std::string()
               : path.substr(dot);
}

// A file of the run in the in-memory /tmp, removed however the run ends.
struct TempFile {
    std::string path;
    explicit TempFile(const std::string& extension) {
        static int next = 0;
        path = "/tmp/tessaline-" + std::to_string(++next) + extension;
    }
    ~TempFile() { ::unlink(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
};

void copyFile(const std::string& from, const std::string& to) {
    std::FILE* in = std::fopen(from.c_str(), "rb");
    std::FILE* out = in ? std::fopen(to.c_str(), "wb") : nullptr;
    bool ok = in && out;
    char buffer[1 << 16];
    while (ok) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, in);
        ok = std::fwrite(buffer, 1, n, out) == n;
        if (n < sizeof buffer) {
            ok = ok && !std::ferror(in);
            break;
        }
    }
    if (in) {
        std::fclose(in);
    }
    if (out) {
        ok = std::fclose(out) == 0 && ok;
    }
    if (!ok) {
        throw automation::Error(automation::ErrorKind::WriteFailed, automation::Action::Saving, to,
                                "cannot copy the trimmed workbook");
    }
}

// The steps of the save after the trim, as the command line takes them: a
// legacy workbook is copied as it is; a package is recompressed.
void saveRecompressed(const std::string& trimmed, const std::string& output,
                      const std::string& input, automation::Recompression recompression) {
    if (!engine::isZipPackage(trimmed)) {
        copyFile(trimmed, output);
        return;
    }
    // No threads in this module: the parts are recompressed one at a time.
    engine::saveRecompressed(trimmed, output, input, recompression, 0);
}

void saveDeep(const std::string& trimmed, const std::string& output, const std::string& input,
              automation::Recompression recompression) {
    if (!engine::isZipPackage(trimmed)) {
        copyFile(trimmed, output);
        return;
    }
    if (recompression == automation::Recompression::None) {
        engine::saveConsolidated(trimmed, output, input);
        return;
    }
    TempFile deep(extensionOf(input));
    engine::saveConsolidated(trimmed, deep.path, input);
    saveRecompressed(deep.path, output, input, recompression);
}

// Passes the trim's progress on to the page.
class PageProgress : public TrimProgress {
  public:
    void sheetsReached(double percent) override { tess_report_progress("trimming", percent); }
};

std::string keptSheetsJson(const std::vector<KeptSheet>& sheets) {
    JsonArray array;
    for (const KeptSheet& sheet : sheets) {
        const bool isProtected = sheet.cause == automation::DeletionRefused::Cause::Protected;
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
    const auto recompression = mode == 0   ? automation::Recompression::None
                               : mode == 2 ? automation::Recompression::Best
                                           : automation::Recompression::Standard;
    JsonObject json;
    json.text("input", input).text("output", output).number("bytes_before", fileSize(input));
    PageProgress page;
    KeptSheetsRecorder kept(page);
    try {
        if (deep) {
            TempFile trimmed(extensionOf(input));
            openTrimSave(
                input, [&] { return trimmed.path; }, kept);
            tess_report_progress("saving", -1);
            saveDeep(trimmed.path, output, input, recompression);
        } else {
            automation::SaveArgs how;
            how.recompression = recompression;
            how.threads = 0;
            openTrimSave(
                input,
                [&] {
                    tess_report_progress("saving", -1);
                    return output;
                },
                kept, how);
        }
    } catch (...) {
        ::unlink(output.c_str());
        json.number("bytes_after", 0).text("status", "failed").raw("sheets_kept", "[]");
        describeFailure(input, output, json);
        return json.str();
    }
    return json.number("bytes_after", fileSize(output))
        .text("status", "reduced")
        .null("error")
        .raw("sheets_kept", keptSheetsJson(kept.sheets()))
        .str();
}

// Records each worksheet's figures when trimming reaches it, before any of
// its rows or columns go, as the command line's --explain does.
class SheetRecorder : public TrimProgress {
  public:
    explicit SheetRecorder(engine::WorkbookFigures& figures) : figures_(figures) {}
    bool opened() const { return opened_; }
    const std::vector<KeptSheet>& kept() const { return kept_.sheets(); }

    void workbookOpened() override { opened_ = true; }
    void sheetsReached(double percent) override { tess_report_progress("trimming", percent); }
    void sheetBegins(automation::Worksheet& sheet) override {
        engine::SheetFigures s;
        s.name = sheet.name();
        const auto used = sheet.usedRange();
        s.usedRange = {used->row(), used->column(), used->row() + used->rowCount() - 1,
                       used->column() + used->columnCount() - 1};
        if (const auto last = lastContent(sheet, automation::xlByRows)) {
            s.lastContentRow = last->row();
            s.lastContentRowColumn = last->column();
        }
        if (const auto last = lastContent(sheet, automation::xlByColumns)) {
            s.lastContentColumn = last->column();
            s.lastContentColumnRow = last->row();
        }
        engine::addSheet(figures_, std::move(s));
        kept_.sheetBegins(sheet);
    }
    void sheetRefused(const automation::DeletionRefused& refusal) override {
        kept_.sheetRefused(refusal);
    }

  private:
    static std::shared_ptr<automation::Range> lastContent(automation::Worksheet& sheet,
                                                          automation::SearchOrder order) {
        automation::FindArgs args;
        args.after = sheet.cells()->item(1);
        args.searchOrder = order;
        return sheet.cells()->find(args);
    }

    engine::WorkbookFigures& figures_;
    KeptSheetsRecorder kept_;
    bool opened_ = false;
};

struct Explanation {
    std::string input;
    engine::WorkbookFigures figures;
    std::optional<std::int64_t> bytesTrimmed, bytesDefault, bytesRecompressed;
    std::string trimError;
    std::optional<engine::ConsolidationReport> deep;
    std::string deepError;
    std::vector<KeptSheet> kept;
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

std::string withoutPath(const std::string& error, const std::string& input) {
    const std::string prefix = "Cannot open " + input + ": ";
    return error.rfind(prefix, 0) == 0 ? error.substr(prefix.size()) : error;
}

Explanation explain(const std::string& input) {
    Explanation e{input, engine::explainContainer(input), {}, {}, {}, {}, {}, {}, {}};
    const std::string extension = extensionOf(input);
    TempFile trimmed(extension);
    SheetRecorder sheets(e.figures);
    try {
        openTrimSave(
            input, [&] { return trimmed.path; }, sheets);
    } catch (...) {
        e.trimError = describe(std::current_exception());
        if (!sheets.opened()) {
            e.figures.damage.push_back("worksheets: " + withoutPath(e.trimError, input));
        }
        return e;
    }
    e.bytesTrimmed = fileSize(trimmed.path);
    e.kept = sheets.kept();
    if (e.figures.container != "zip package") {
        e.bytesDefault = e.bytesTrimmed;
        e.deepError = "legacy workbooks' cell formats and strings are kept as they are";
        return e;
    }
    try {
        e.deep = engine::measureConsolidation(trimmed.path);
    } catch (const std::exception& error) {
        e.deepError = error.what();
    }
    TempFile packed(extension);
    tess_report_progress("saving", -1);
    try {
        const auto standard = engine::saveRecompressed(trimmed.path, packed.path, input,
                                                       automation::Recompression::Standard, 0);
        e.bytesDefault = fileSize(packed.path);
        e.figures.pictures = engine::PictureFigures{
            standard.pngParts, standard.jpegParts, standard.picturePartsSmaller,
            standard.picturePartBytesBefore, standard.picturePartBytesAfter};
        engine::saveRecompressed(trimmed.path, packed.path, input, automation::Recompression::Best,
                                 0);
        e.bytesRecompressed = fileSize(packed.path);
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
        damage.add(jsonString(d));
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
        .raw("sheets_kept", keptSheetsJson(e.kept))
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

void registerOnce() {
    static const bool registered = [] {
        engine::registerAsExcelApplication();
        return true;
    }();
    (void)registered;
}

}  // namespace
}  // namespace tess::web

extern "C" {

// Reduces the workbook at `input` into `output`; mode 0 trims only, 1 is the
// default, 2 the best. Returns the command line's JSON line (without its
// newline), to be given back with tess_free.
EMSCRIPTEN_KEEPALIVE char* tess_reduce(const char* input, const char* output, int mode, int deep) {
    tess::web::registerOnce();
    return tess::web::handOver(tess::web::reduce(input, output, mode, deep != 0));
}

// What --explain --json says about the workbook at `input`.
EMSCRIPTEN_KEEPALIVE char* tess_explain(const char* input) {
    tess::web::registerOnce();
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
