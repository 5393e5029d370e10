// Each kind of broken package is refused at open with a description that names
// the file and the problem; nothing is written and the input stays as it was.
#include <gtest/gtest.h>

#include "bench/TrimDriver.h"
#include "tests/engine/fidelity/FidelitySupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace fidelity;

struct Broken {
    fs::path file;
    std::vector<std::string> phrases;  // the description must hold one of these
};

// gtest prints the file rather than the raw bytes of a parameter.
void PrintTo(const Broken& c, std::ostream* os) {
    *os << c.file;
}

fs::path made(const char* name) {
    return fs::path(TESS_BROKEN_DIR) / name;
}
fs::path corpus(const char* name) {
    return fs::path(TESS_CORPUS_DIR) / name;
}

std::vector<Broken> brokenInputs() {
    return {
        {made("not-a-zip.xlsx"), {"not a zip package"}},
        {made("truncated.xlsx"), {"damaged or truncated"}},
        {made("no-workbook-part.xlsx"), {"no workbook part"}},
        {made("workbook-part-missing.xlsx"), {"workbook part \"xl/workbook.xml\" is missing"}},
        {made("broken-relationship.xlsx"), {"broken relationship"}},
        {corpus("poi-protected_passtika.xlsx"), {"password-protected"}},
        {corpus("poi-password.xls"), {"password-protected"}},
        {made("zip-bomb.xlsx"), {"zip bomb"}},
        {made("lying-size.xlsx"), {"past its declared size"}},
        {made("dtd-entity.xlsx"), {"document type declaration"}},
        {made("dotdot-part-name.xlsx"), {"part name leading outside"}},
        {made("absolute-part-name.xlsx"), {"invalid part name"}},
        {made("duplicate-part-names.xlsx"), {"twice"}},
        {made("column-beyond-xfd.xlsx"), {"beyond XFD1048576"}},
        {made("row-beyond-limit.xlsx"), {"beyond the sheet's limits"}},
        {made("rows-out-of-order.xlsx"), {"out of order"}},
        // Mismatched end tags: the worksheet is reported as damaged.
        {made("sheet-not-xml.xlsx"), {"is damaged"}},
    };
}

class BrokenInput : public testing::TestWithParam<Broken> {};

TEST_P(BrokenInput, IsRefusedWithADescription) {
    const fs::path input = GetParam().file;
    ASSERT_TRUE(fs::exists(input)) << input;
    const std::string before = readBytes(input);
    tess::test::TempDir tmp;
    const std::string output = tmp.file("out.xlsx").toStdString();
    try {
        enginetrim::trimWorkbook(input.string(), output);
        ADD_FAILURE() << "the engine accepted " << input.filename();
    } catch (const automation::Error& e) {
        const std::string text = e.what();
        EXPECT_TRUE(containsNoCase(text, input.filename().string())) << "names no file: " << text;
        bool said = false;
        for (const auto& p : GetParam().phrases) {
            said = said || containsNoCase(text, p);
        }
        EXPECT_TRUE(said) << "does not say what is wrong: " << text;
    }
    EXPECT_EQ(readBytes(input), before);
    EXPECT_EQ(filesIn(tmp.path().toStdString()), std::vector<fs::path>{});
}

INSTANTIATE_TEST_SUITE_P(Packages, BrokenInput, testing::ValuesIn(brokenInputs()),
                         [](const testing::TestParamInfo<Broken>& p) {
                             return testName(p.param.file.stem().string(), p.index);
                         });

}  // namespace
