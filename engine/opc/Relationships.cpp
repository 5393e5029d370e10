// SPDX-License-Identifier: Apache-2.0
#include "engine/opc/Relationships.h"

#include "engine/core/EngineError.h"
#include "engine/core/Limits.h"
#include "engine/opc/Package.h"
#include "engine/opc/XmlReader.h"

namespace engine::opc {

// Matches the whole last segment after a slash, so a type ending "/officeDocument" matches
// "officeDocument" but not "Document".
bool Relationship::isType(const std::string& lastSegment) const {
    return type.ends_with("/" + lastSegment);
}

// For example, "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and "" gives "_rels/.rels".
std::string relationshipsPartOf(const std::string& partName) {
    const auto slash = partName.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : partName.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? partName : partName.substr(slash + 1);
    return folder + "_rels/" + file + ".rels";
}

std::string resolveTarget(const std::string& sourcePart, const std::string& target) {
    std::string path;
    // A leading slash makes the target absolute from the package root; otherwise it is joined to
    // the source part's folder.
    if (!target.empty() && target.front() == '/') {
        path = target.substr(1);
    } else {
        const auto slash = sourcePart.rfind('/');
        path = (slash == std::string::npos ? "" : sourcePart.substr(0, slash + 1)) + target;
    }
    std::vector<std::string> segments;
    std::size_t start = 0;
    // Using <= handles the last segment even when the path ends in a slash. For example, "xl/" +
    // "../docProps/app.xml" pops "xl" and gives "docProps/app.xml".
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            // A ".." with nothing left to pop would climb above the package root.
            if (segments.empty()) {
                throw EngineError(ErrorKind::DamagedPackage,
                                  "a relationship of \"" + sourcePart +
                                      "\" leads outside the package (\"" + target + "\")");
            }
            segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string resolved;
    for (const auto& segment : segments) {
        resolved += (resolved.empty() ? "" : "/") + segment;
    }
    return resolved;
}

std::vector<Relationship> readRelationships(const Package& package, const std::string& partName) {
    const std::string relsName = relationshipsPartOf(partName);
    const auto stored = package.find(relsName);
    if (!stored) {
        return {};
    }
    const std::string text = package.read(*stored, kMaxSmallPartSize);
    std::vector<Relationship> relationships;
    readXml(text, *stored, [&](const XmlStart& e) {
        // Any other element in the relationships part is skipped.
        if (e.local != "Relationship") {
            return;
        }
        Relationship r;
        r.id = e.attribute("Id");
        r.type = e.attribute("Type");
        r.external = e.attribute("TargetMode") == "External";
        // External targets are URIs, not part names, so they are kept raw; internal ones are
        // resolved, which can throw.
        r.target =
            r.external ? e.attribute("Target") : resolveTarget(partName, e.attribute("Target"));
        relationships.push_back(std::move(r));
    });
    return relationships;
}

}  // namespace engine::opc
