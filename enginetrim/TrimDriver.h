// SPDX-License-Identifier: Apache-2.0
// Reduces a workbook with the engine exactly as the program does
// (openTrimSave: one automation call per deleted row or column) and records
// what each worksheet's trimming found and did, timing each phase. Used by the
// benchmarks, the engine's fidelity checks and the fuzz targets.
#pragma once

#include <string>
#include <vector>

#include "automation/Automation.h"

namespace enginetrim {

using automation::Index;

struct SheetTrim {
    std::string name;
    Index lastRow = 0;  // of the last content cell; 0 when the sheet is empty
    Index lastColumn = 0;
    Index usedLastRow = 0;     // last row of the used range before the row phase
    Index usedLastColumn = 0;  // last column of the used range before the column phase
    Index rowsDeleted = 0;     // deletions the engine carried out
    Index columnsDeleted = 0;
    std::string refused;  // why the engine first refused a deletion; empty when none was refused
};

struct Timings {
    double open = 0;  // seconds
    double find = 0;  // the searches and used-range reads
    double deleteLoop = 0;
    double save = 0;
};

struct TrimReport {
    std::vector<SheetTrim> sheets;
    Timings timings;
    long peakRssKb = 0;
};

// Throws automation::Error when the workbook cannot be opened, read or saved.
TrimReport trimWorkbook(const std::string& input, const std::string& output);

}  // namespace enginetrim
