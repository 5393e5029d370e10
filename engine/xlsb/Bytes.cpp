#include "engine/xlsb/Bytes.h"

#include "engine/core/EngineError.h"

namespace engine::xlsb {
namespace {

constexpr std::uint32_t kNullString = 0xFFFFFFFF;

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::uint32_t readU32(std::string_view data, std::size_t at, const char* what) {
    if (at > data.size() || data.size() - at < 4) {
        throw EngineError(ErrorKind::DamagedPart,
                          std::string("a record too short for its ") + what);
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at);
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void writeU32(std::string& data, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        data[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void appendU32(std::string& data, std::uint32_t value) {
    data.append(4, '\0');
    writeU32(data, data.size() - 4, value);
}

std::string encodeRecord(std::uint32_t type, std::string_view data) {
    std::string out;
    out.reserve(data.size() + 6);
    if (type < 0x80) {
        out += static_cast<char>(type);
    } else {
        out += static_cast<char>(0x80 | (type & 0x7F));
        out += static_cast<char>((type >> 7) & 0x7F);
    }
    std::size_t size = data.size();
    do {
        const auto low = static_cast<unsigned char>(size & 0x7F);
        size >>= 7;
        out += static_cast<char>(size ? (low | 0x80) : low);
    } while (size);
    out.append(data);
    return out;
}

std::string readWideString(std::string_view data, std::size_t& at, const char* what) {
    const std::uint32_t units = readU32(data, at, what);
    if (units > (data.size() - at - 4) / 2) {
        throw EngineError(ErrorKind::DamagedPart,
                          std::string("a text longer than its record (") + what + ")");
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data.data() + at + 4);
    std::string out;
    for (std::uint32_t i = 0; i < units; ++i) {
        std::uint32_t unit = p[2 * i] | (p[2 * i + 1] << 8);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const std::uint32_t low = p[2 * i + 2] | (p[2 * i + 3] << 8);
            if (low >= 0xDC00 && low < 0xE000) {
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A lone surrogate cannot be written in UTF-8: it shows as U+FFFD.
        if (unit >= 0xD800 && unit < 0xE000) {
            unit = 0xFFFD;
        }
        appendUtf8(out, unit);
    }
    at += 4 + std::size_t{units} * 2;
    return out;
}

std::optional<std::string> readNullableWideString(std::string_view data, std::size_t& at,
                                                  const char* what) {
    if (readU32(data, at, what) == kNullString) {
        at += 4;
        return std::nullopt;
    }
    return readWideString(data, at, what);
}

}  // namespace engine::xlsb
