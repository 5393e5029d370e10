// SPDX-License-Identifier: Apache-2.0
// Throughput of the worksheet scan alone, over sheet XML held in memory (no
// inflating): rows as formatted bloat leaves them, and rows of real content
// (numbers, shared and inline strings, formulas). Reports bytes per second.
//
//   tessaline-scan-bench [--benchmark_repetitions=N ...]   (google benchmark)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/Limits.h"
#include "engine/core/MemoryBudget.h"
#include "engine/ooxml/WorksheetIndex.h"

namespace {

constexpr std::size_t kTarget = std::size_t{64} << 20;

std::string sheet(const std::string& rows) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
           R"(<dimension ref="A1:L1048576"/><cols><col min="1" max="12" style="1"/></cols>)"
           "<sheetData>" +
           rows + "</sheetData><pageMargins left=\"0.7\" right=\"0.7\"/></worksheet>";
}

// Every row formatted, its first and last cell styled: what bloat looks like.
std::string formattedRows() {
    std::string rows;
    for (int r = 1; r <= engine::kMaxRows && rows.size() < kTarget; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\" spans=\"1:12\" s=\"1\" customFormat=\"1\"><c r=\"A" + n +
                "\" s=\"1\"/><c r=\"L" + n + "\" s=\"1\"/></row>";
    }
    return sheet(rows);
}

// Numbers, shared strings, inline strings and formulas in every row.
std::string contentRows() {
    std::string rows;
    for (int r = 1; r <= engine::kMaxRows && rows.size() < kTarget; ++r) {
        const std::string n = std::to_string(r);
        rows += "<row r=\"" + n + "\" spans=\"1:6\"><c r=\"A" + n + "\"><v>" +
                std::to_string(r * 37) + "</v></c><c r=\"B" + n + "\" t=\"s\"><v>" +
                std::to_string(r % 500) + "</v></c><c r=\"C" + n +
                "\" t=\"inlineStr\"><is><t>item number " + n + "</t></is></c><c r=\"D" + n +
                "\" s=\"2\"><f>A" + n + "*2+SUM(A1:A" + n + ")</f><v>" + std::to_string(r * 74) +
                "</v></c><c r=\"E" + n + "\" t=\"str\"><f>B" + n +
                "&amp;\"x\"</f><v>text</v></c><c r=\"F" + n + "\" s=\"3\"/></row>";
    }
    return sheet(rows);
}

void scan(benchmark::State& state, const std::string& xml) {
    for (auto _ : state) {
        std::size_t at = 0;
        engine::MemoryBudget held(engine::kMaxHeldOutsideCells);
        // Handed out in the pieces the inflater gives.
        auto source = [&](char* buffer, std::size_t n) {
            const std::size_t got = std::min(n, xml.size() - at);
            std::memcpy(buffer, xml.data() + at, got);
            at += got;
            return got;
        };
        auto index = engine::ooxml::scanWorksheet(source, held);
        benchmark::DoNotOptimize(index.lastRowElement);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}

void FormattedRows(benchmark::State& state) {
    static const std::string xml = formattedRows();
    scan(state, xml);
}

void ContentRows(benchmark::State& state) {
    static const std::string xml = contentRows();
    scan(state, xml);
}

BENCHMARK(FormattedRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ContentRows)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
