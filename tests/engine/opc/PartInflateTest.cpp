// SPDX-License-Identifier: Apache-2.0
// Reading deflated parts through every inflater this build holds: the same
// bytes come out for any buffer size, and damaged deflate data, a wrong CRC
// and sizes other than declared are refused alike by each.
#include <gtest/gtest.h>
#include <zip.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/opc/Inflater.h"
#include "engine/opc/Package.h"

namespace {

using engine::ErrorKind;
using engine::opc::InflaterKind;

// Text that deflates well but not trivially, so that the data spans many
// blocks with back references and literals.
std::string sampleText(std::size_t size) {
    std::string text;
    text.reserve(size + 64);
    // Each row's cell column is i * 7919 % 1000, so neighbouring rows differ and the data mixes
    // literals with back references instead of repeating one row.
    for (std::uint32_t i = 0; text.size() < size; ++i) {
        text += "<row r=\"" + std::to_string(i) + "\"><c r=\"A" + std::to_string(i * 7919 % 1000) +
                "\" s=\"1\"/></row>";
    }
    // The last row usually overshoots, so the text is cut to exactly size bytes; a size of 1
    // leaves only "<".
    text.resize(size);
    return text;
}

std::string tempPath() {
    std::string path =
        std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/tess-part-XXXXXX";
    // mkstemp fills in the XXXXXX in place and creates the file, which is closed at once and left
    // for zip_open to truncate.
    const int fd = ::mkstemp(path.data());
    if (fd < 0) {
        throw std::runtime_error("cannot create a temporary file");
    }
    ::close(fd);
    return path;
}

class Zip {
  public:
    explicit Zip(std::string part) : path_(tempPath()) {
        int code = 0;
        zip_t* z = zip_open(path_.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        // The buffer is not copied and must live until zip_close; part is the constructor's own
        // copy, so it outlives that call.
        zip_source_t* src = zip_source_buffer(z, part.data(), part.size(), 0);
        zip_file_add(z, "p.xml", src, 0);
        if (zip_close(z) != 0) {
            throw std::runtime_error("cannot write " + path_);
        }
        // The finished archive is held in bytes_, where the tests damage it before path() writes
        // it back.
        std::ifstream in(path_, std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
    }
    ~Zip() { std::remove(path_.c_str()); }

    // Sets a 32-bit field of the one entry's local header and central record alike.
    void setField(std::size_t local, std::size_t central, std::uint32_t value) {
        // The local header starts at offset 0 because the archive holds one entry, so local
        // offsets are absolute while central ones count from this signature.
        const std::size_t record = bytes_.find("PK\x01\x02");
        for (int i = 0; i < 4; ++i) {
            // Zip fields are little-endian: value 0x12345678 is written as 78 56 34 12.
            bytes_[local + i] = bytes_[record + central + i] = static_cast<char>(value >> (8 * i));
        }
    }
    // Reads the little-endian 32-bit value at an offset into the local header.
    std::uint32_t field(std::size_t local) const {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            v = (v << 8) | static_cast<unsigned char>(bytes_[local + i]);
        }
        return v;
    }
    // The first byte of the deflated data (after the local header and name).
    char& data() { return bytes_[30 + 5 + (field(28) & 0xFFFF)]; }

    // Each call writes bytes_ over the file, so edits made after construction reach the reader
    // only through this call.
    const std::string& path() {
        std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes_;
        return path_;
    }

  private:
    std::string path_, bytes_;
};

std::string readAll(const engine::opc::Package& package, std::size_t chunk) {
    engine::opc::Package::Stream stream(package, "p.xml");
    std::string out, buffer(chunk, '\0');
    // A read of 0 bytes ends the part; each chunk size must give the same bytes in total.
    while (std::size_t got = stream.read(buffer.data(), chunk)) {
        out.append(buffer.data(), got);
    }
    return out;
}

ErrorKind refusal(const std::string& path) {
    try {
        // 65536 is only the read size; any error must name the part.
        readAll(engine::opc::Package(path), 65536);
    } catch (const engine::EngineError& e) {
        EXPECT_NE(std::string(e.what()).find("p.xml"), std::string::npos) << e.what();
        return e.kind();
    }
    ADD_FAILURE() << "the damaged part was read";
    // Reached only after recording a failure; NotAWorkbook also differs from every kind the tests
    // expect.
    return ErrorKind::NotAWorkbook;
}

class PartInflate : public testing::TestWithParam<InflaterKind> {
  protected:
    void SetUp() override {
        // The chosen inflater is shared state, so it is restored in TearDown for the tests that
        // follow.
        before_ = engine::opc::inflaterKind();
        engine::opc::chooseInflater(GetParam());
    }
    void TearDown() override { engine::opc::chooseInflater(before_); }

  private:
    InflaterKind before_{};
};

TEST_P(PartInflate, GivesThePartsBytesWhateverTheBufferSize) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{70000}, std::size_t{3} << 20}) {
        const std::string text = sampleText(size);
        Zip zip(text);
        const engine::opc::Package package(zip.path());
        // 4093 is not a power of two, so reads end at odd places inside blocks.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 20}) {
            if (chunk == 1 && size > 70000) {
                continue;  // a byte at a time over megabytes only costs time
            }
            EXPECT_EQ(readAll(package, chunk), text)
                << size << " bytes read " << chunk << " at a time";
        }
    }
}

TEST_P(PartInflate, RefusesDamagedDataAndWrongChecksOrSizes) {
    const std::string text = sampleText(200000);
    {
        Zip zip(text);
        // Flipping bit 4 of the CRC in both records leaves the data intact, so only the check can
        // catch it.
        zip.setField(14, 16, zip.field(14) ^ 0x10);
        EXPECT_EQ(refusal(zip.path()), ErrorKind::DamagedPart) << "a wrong CRC";
    }
    {
        Zip zip(text);
        zip.data() = 0x07;  // a final block of the reserved type
        EXPECT_EQ(refusal(zip.path()), ErrorKind::DamagedPart) << "an invalid block";
    }
    {
        Zip zip(text);
        // Halving the compressed size cuts the deflate stream before its final block.
        zip.setField(18, 20, zip.field(18) / 2);
        EXPECT_EQ(refusal(zip.path()), ErrorKind::DamagedPart) << "data cut short";
    }
    {
        Zip zip(text);
        // A declared size of 1000 while the data inflates to 200000 bytes is a limit breach, not
        // damage.
        zip.setField(22, 24, 1000);
        EXPECT_EQ(refusal(zip.path()), ErrorKind::LimitExceeded) << "past its declared size";
    }
    {
        Zip zip(text);
        // One byte more than the data gives means the part ends short of its size.
        zip.setField(22, 24, 200001);
        EXPECT_EQ(refusal(zip.path()), ErrorKind::DamagedPart) << "short of its declared size";
    }
}

// One suite runs per inflater the build reports, named by inflaterName.
INSTANTIATE_TEST_SUITE_P(EveryInflater, PartInflate,
                         testing::ValuesIn(engine::opc::availableInflaters()),
                         [](const testing::TestParamInfo<InflaterKind>& p) {
                             return engine::opc::inflaterName(p.param);
                         });

}  // namespace
