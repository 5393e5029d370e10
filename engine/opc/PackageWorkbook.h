// SPDX-License-Identifier: Apache-2.0
// A workbook stored as a package of parts, as the XML and the binary
// formats store theirs. Saving one is the same for both: each sheet the
// trim changed is written anew with the parts that go with it, the
// workbook part follows where its built-in names reached into deleted
// cells, and every other part is copied as it is. A format says how its
// sheets and names are written.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/opc/Package.h"
#include "engine/opc/TempFile.h"
#include "engine/sheet/WorkbookDocument.h"

namespace engine::opc {

class PackageWorkbook : public WorkbookDocument {
  public:
    void write(OutputFile& out, NewParts newParts) const final;

  protected:
    // What saving puts in the package's place: parts written anew, and
    // parts left out (their relationships and content types go with them).
    struct Edits {
        std::map<std::string, TempFile> replaced;
        std::set<std::string> dropped;
    };

    PackageWorkbook(std::unique_ptr<Package> package, std::string workbookPart);

    // Reads one worksheet with `read` and adds it; a failure names the
    // sheet and its part before what went wrong, keeping its kind and place.
    void addWorksheet(const std::string& name, const std::string& part,
                      const std::function<std::unique_ptr<Worksheet>()>& read);

    // Writes a sheet the trim changed into `edits`, and the parts that
    // change with it (its tables; an index that would mislead is dropped).
    virtual void writeSheet(const Worksheet& sheet, Edits& edits) const = 0;
    // The workbook part `bytes` with its print areas and filter ranges
    // clipped to the trimmed sheets; nothing when no name changes.
    virtual std::optional<std::string> clipNames(const std::string& bytes) const = 0;

    std::unique_ptr<Package> package_;
    std::string workbookPart_;

  private:
    void dropContentTypes(Edits& edits) const;
};

}  // namespace engine::opc
