// SPDX-License-Identifier: Apache-2.0
#include "enginetrim/TrimReportJson.h"

#include <cstdio>
#include <sstream>

namespace enginetrim {

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

std::string toJson(const TrimReport& r) {
    const Timings& t = r.timings;
    std::ostringstream o;
    o.precision(6);
    o << std::fixed << "{\"open_s\":" << t.open << ",\"find_s\":" << t.find
      << ",\"delete_s\":" << t.deleteLoop << ",\"save_s\":" << t.save
      << ",\"total_s\":" << (t.open + t.find + t.deleteLoop + t.save)
      << ",\"peak_rss_kb\":" << r.peakRssKb << ",\"sheets\":[";
    for (std::size_t i = 0; i < r.sheets.size(); ++i) {
        const SheetTrim& s = r.sheets[i];
        o << (i ? "," : "") << "{\"name\":" << jsonString(s.name) << ",\"last_row\":" << s.lastRow
          << ",\"last_column\":" << s.lastColumn << ",\"used_last_row\":" << s.usedLastRow
          << ",\"used_last_column\":" << s.usedLastColumn << ",\"rows_deleted\":" << s.rowsDeleted
          << ",\"columns_deleted\":" << s.columnsDeleted << ",\"refused\":" << jsonString(s.refused)
          << "}";
    }
    o << "]}";
    return o.str();
}

}  // namespace enginetrim
