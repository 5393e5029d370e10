// SPDX-License-Identifier: Apache-2.0
// Small workbooks built in memory for the engine's tests, and the program's
// own trimming, driven through the automation interface.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

namespace tess::test {

// Worksheet XML with the usual namespaces around `body` (the children of
// <worksheet>, in schema order).
std::string sheetXml(const std::string& body);

struct TestSheet {
    std::string name;
    std::string xml;  // the worksheet part
};

// A package with a workbook part relating `sheets`, plus any extra parts
// (name -> bytes) which replace or add to the generated ones.
std::map<std::string, std::string> workbookParts(const std::vector<TestSheet>& sheets);

// Writes the parts, in the given order, as a zip file.
void writeZip(const std::string& path,
              const std::vector<std::pair<std::string, std::string>>& parts);
void writeWorkbook(const std::string& path, const std::vector<TestSheet>& sheets,
                   const std::map<std::string, std::string>& extra = {});

// Every part's name and inflated bytes, in package order.
std::vector<std::pair<std::string, std::string>> readZip(const std::string& path);
// One part's compressed bytes as stored, with its compression method.
std::string rawPart(const std::string& path, const std::string& name);

// The program's trimming (TrimWorksheets), without progress.
void trimWorksheets(automation::Workbook& workbook);

// Opens `input`, trims it as the program does and saves it as `name` in
// `dir`; gives the saved file's path.
std::string trimAndSave(const TempDir& dir, const std::string& input,
                        const std::string& name = "out.xlsx");

// A fresh engine instance with `path` open.
struct Opened {
    std::shared_ptr<automation::Application> app;
    std::shared_ptr<automation::Workbook> book;
};
Opened openWorkbook(const std::string& path);

// Runs an independent reader; returns its standard output.
std::string runPython(const std::string& script, const std::vector<std::string>& args);

}  // namespace tess::test
