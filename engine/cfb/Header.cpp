// SPDX-License-Identifier: Apache-2.0
#include "engine/cfb/Header.h"

#include <cstring>

#include "engine/bytes/ByteReader.h"

namespace engine::cfb {

// The length is checked first, so the signature slice and the 512-byte ByteReader always have
// whole bytes to read. Each field the format fixes (byte order, sector shift per version, mini
// sector shift, cutoff) is rejected with its own offset. The minor version, transaction signature
// and sector counts are kept as read without checks.
Header readHeader(std::string_view file) {
    if (file.size() < kHeaderSize) {
        damaged("the file is too short for a compound file header", "the header");
    }
    if (file.substr(0, kSignature.size()) != kSignature) {
        damaged("the file does not start with the compound file signature", "the header", 0);
    }
    const ByteReader header(file.substr(0, kHeaderSize), ErrorKind::DamagedPackage, "the header");
    Header h;
    std::memcpy(h.clsid.data(), file.data() + 8, h.clsid.size());
    h.minorVersion = header.u16At(24);
    h.majorVersion = header.u16At(26);
    if (h.majorVersion != 3 && h.majorVersion != 4) {
        damaged("the compound file version is " + std::to_string(h.majorVersion) + ", not 3 or 4",
                "the header", 26);
    }
    if (header.u16At(28) != 0xFFFE) {
        damaged("the compound file's byte order mark is wrong", "the header", 28);
    }
    h.sectorShift = header.u16At(30);
    // Version 3 needs 512-byte sectors (shift 9) and version 4 needs 4,096-byte sectors (shift
    // 12).
    const unsigned expectedShift = h.majorVersion == 3 ? 9 : 12;
    if (h.sectorShift != expectedShift) {
        damaged("the sector size does not match the compound file version", "the header", 30);
    }
    if (header.u16At(32) != kMiniSectorShift) {
        damaged("the mini sector size is not 64 bytes", "the header", 32);
    }
    // Bytes 34 to 39 are not read.
    h.directorySectors = header.u32At(40);
    h.fatSectors = header.u32At(44);
    h.firstDirectorySector = header.u32At(48);
    h.transactionSignature = header.u32At(52);
    if (header.u32At(56) != kMiniStreamCutoff) {
        damaged("the mini stream cutoff is not 4096 bytes", "the header", 56);
    }
    h.firstMiniFatSector = header.u32At(60);
    h.miniFatSectors = header.u32At(64);
    h.firstDifatSector = header.u32At(68);
    h.difatSectors = header.u32At(72);
    // The 109 index entries fill the rest of the header: 76 + 109 × 4 = 512.
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) {
        h.difat[i] = header.u32At(76 + 4 * i);
    }
    return h;
}

// The byte order mark, mini sector shift and cutoff are written from the format's constants, not
// from `h`, so they match what readHeader demands. The memset leaves bytes 34 to 39 zero.
void writeHeader(const Header& h, char* out) {
    std::memset(out, 0, kHeaderSize);
    std::memcpy(out, kSignature.data(), kSignature.size());
    std::memcpy(out + 8, h.clsid.data(), h.clsid.size());
    putU16(out + 24, h.minorVersion);
    putU16(out + 26, h.majorVersion);
    putU16(out + 28, 0xFFFE);
    putU16(out + 30, static_cast<std::uint16_t>(h.sectorShift));
    putU16(out + 32, kMiniSectorShift);
    putU32(out + 40, h.directorySectors);
    putU32(out + 44, h.fatSectors);
    putU32(out + 48, h.firstDirectorySector);
    putU32(out + 52, h.transactionSignature);
    putU32(out + 56, kMiniStreamCutoff);
    putU32(out + 60, h.firstMiniFatSector);
    putU32(out + 64, h.miniFatSectors);
    putU32(out + 68, h.firstDifatSector);
    putU32(out + 72, h.difatSectors);
    for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) {
        putU32(out + 76 + 4 * i, h.difat[i]);
    }
}

}  // namespace engine::cfb
