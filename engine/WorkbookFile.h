// An open workbook package: its worksheets, in workbook order, and saving
// it with the trimmed worksheets rewritten.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Package.h"
#include "Worksheet.h"

namespace engine {

class WorkbookFile {
  public:
    // Opens the file read-only and scans every worksheet. Throws
    // automation::Error naming the file and what is wrong with it.
    explicit WorkbookFile(std::string path);

    const std::string& path() const { return path_; }
    std::vector<std::unique_ptr<Worksheet>>& worksheets() { return worksheets_; }

    // Writes the workbook to a temporary file beside `target` and renames it
    // into place. Throws automation::Error naming the target.
    void saveAs(const std::string& target) const;

  private:
    void open();
    std::string path_;
    std::unique_ptr<Package> package_;
    std::vector<std::unique_ptr<Worksheet>> worksheets_;
};

}  // namespace engine
