// Each kind of broken package is refused at open with a description that names
// the file and the problem; nothing is written and the input stays as it was.
#include <gtest/gtest.h>

#include "FidelitySupport.h"
#include "TempDir.h"
#include "TrimDriver.h"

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
        {made("not-a-zip.xlsx"), {"not a workbook", "not a zip", "zip"}},
        {made("truncated.xlsx"), {"truncated", "corrupt", "damaged", "zip"}},
        {made("no-workbook-part.xlsx"), {"no workbook part", "workbook part"}},
        {made("workbook-part-missing.xlsx"), {"no workbook part", "workbook part", "missing"}},
        {made("broken-relationship.xlsx"), {"relationship", "missing", "sheet"}},
        {corpus("poi-protected_passtika.xlsx"), {"password"}},
        {corpus("poi-SampleSS.xls"), {"not supported", "legacy", "BIFF"}},
        {corpus("poi-Simple.xlsb"), {"not supported", "binary", "xlsb"}},
        {made("zip-bomb.xlsx"), {"limit", "too large", "exceeds", "size"}},
        {made("lying-size.xlsx"), {"corrupt", "size", "damaged", "inconsistent", "crc"}},
        {made("dtd-entity.xlsx"), {"document type", "DTD", "entit"}},
        {made("dotdot-part-name.xlsx"), {"part name", ".."}},
        {made("absolute-part-name.xlsx"), {"part name", "absolute"}},
        {made("duplicate-part-names.xlsx"), {"duplicate"}},
        {made("column-beyond-xfd.xlsx"), {"XFD1048576", "beyond", "out of range", "XFE1"}},
        {made("row-beyond-limit.xlsx"), {"XFD1048576", "beyond", "out of range", "1048577"}},
        {made("rows-out-of-order.xlsx"), {"order"}},
        {made("sheet-not-xml.xlsx"), {"XML", "sheet1.xml", "malformed", "mismatched"}},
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
