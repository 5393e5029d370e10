// SPDX-License-Identifier: Apache-2.0
#include "tests/engine/cfb/CfbTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/Command.h"

namespace tess::test {

using engine::cfb::CompoundFile;
using engine::cfb::Entry;
using engine::cfb::EntryType;

// TESS_CORPUS_DIR is fixed when the tests are built. The result is empty when that folder is
// absent, so callers can tell the shared corpus is not there.
std::string corpusDir() {
    const std::string dir = TESS_CORPUS_DIR;
    return std::filesystem::is_directory(dir) ? dir : std::string();
}

std::string written(const CompoundFile& file, const std::map<std::size_t, std::string>& replaced) {
    MemoryOutput out;
    file.write(out, replaced);
    return out.takeBytes();
}

View oleView(const std::string& path) {
    // The path is wrapped in single quotes for the shell. Standard error is merged into the output
    // so that olefile's complaint appears in the failed expectation.
    const std::string command = "/usr/bin/python3 " + std::string(TESS_SOURCE_DIR) +
                                "/tests/engine/cfb/ole_dump.py '" + path + "' 2>&1";
    const tess::test::CommandRun ran = tess::test::runCommand(command);
    const std::string& output = ran.output;
    EXPECT_EQ(ran.status, 0) << "olefile cannot read " << path << ":\n" << output;
    View view;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        // The version line goes under SIZE_MAX, the same key engineView uses, so the two views can
        // be compared as whole maps.
        if (line.rfind("version ", 0) == 0) {
            view[SIZE_MAX] = line;
        } else if (!line.empty()) {
            // Every other non-empty line is "id<TAB>rest". std::stoul throws if the text before
            // the tab is not a number.
            const auto tab = line.find('\t');
            view[std::stoul(line.substr(0, tab))] = line.substr(tab + 1);
        }
    }
    return view;
}

namespace {

// Gives two lowercase hex digits per byte, high nibble first, so 0x3D becomes "3d".
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// As olefile prints a CLSID: its three first fields as little-endian numbers.
std::string clsidText(const std::array<std::uint8_t, 16>& c) {
    if (c == std::array<std::uint8_t, 16>{}) {
        return "-";
    }
    char text[40];
    // The first three fields, of 4, 2 and 2 bytes, are printed with their bytes reversed, and the
    // rest in order. Bytes 00 01 … 0F become "03020100-0504-0706-0809-0A0B0C0D0E0F".
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-", c[3], c[2],
                  c[1], c[0], c[5], c[4], c[7], c[6], c[8], c[9]);
    std::string out = text;
    for (int i = 10; i < 16; ++i) {
        std::snprintf(text, sizeof text, "%02X", c[i]);
        out += text;
    }
    return out;
}

std::string line(const CompoundFile& file, std::size_t id) {
    const Entry& e = file.entries()[id];
    std::string name;
    // Each UTF-16 unit of the name is turned back into two bytes, low byte first, before being
    // hexed, so the result compares with the name as hex text.
    for (const char16_t u : e.name) {
        name += static_cast<char>(u & 0xFF);
        name += static_cast<char>(u >> 8);
    }
    std::string digest = "-";
    // A stream's digest is its length and its CRC-32. The stream is read once with readStream, and
    // viewStream must return the same bytes.
    if (e.type == EntryType::Stream) {
        const std::string data = file.readStream(id);
        std::string buffer;
        EXPECT_EQ(file.viewStream(id, buffer), data);
        char text[32];
        std::snprintf(
            text, sizeof text, ":%08lx",
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        digest = std::to_string(data.size()) + text;
    }
    // The columns are tab-separated and their order must match the dumper's, or every line
    // differs.
    std::ostringstream out;
    out << hex(name) << '\t' << int(e.type) << '\t' << int(e.color) << '\t' << e.left << '\t'
        << e.right << '\t' << e.child << '\t' << clsidText(e.clsid) << '\t' << e.stateBits << '\t'
        << e.created << '\t' << e.modified << '\t' << e.size << '\t' << digest;
    return out.str();
}

}  // namespace

View engineView(const CompoundFile& file, const View& like) {
    View view;
    // The sector size shown is 512 for version 3 and 4096 for any other version.
    view[SIZE_MAX] = "version " + std::to_string(file.version()) + " " +
                     std::to_string(file.version() == 3 ? 512 : 4096);
    for (const auto& [id, text] : like) {
        // Only ids listed in `like` are filled, skipping the version key. An id past the engine's
        // entry table is left out, so the maps differ on it.
        if (id != SIZE_MAX && id < file.entries().size()) {
            view[id] = line(file, id);
        }
    }
    return view;
}

// The value is built from the highest byte down, so the bytes 01 02 03 04 read as 0x04030201.
// std::string::at throws std::out_of_range past the end.
std::uint32_t get32(const std::string& bytes, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return v;
}

// put32 writes the bytes low byte first, the reverse of get32. Through at(), it throws rather than
// grow the string.
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

}  // namespace tess::test
