// SPDX-License-Identifier: Apache-2.0
// Package relationships (the _rels parts) and how their targets resolve to
// part names.
#pragma once

#include <string>
#include <vector>

namespace engine::opc {

class Package;

struct Relationship {
    std::string id;
    std::string type;    // full type URI
    std::string target;  // resolved part name, or the raw target when external
    bool external = false;

    // Relationship types are compared by their last segment so that the
    // transitional and strict namespaces both match.
    bool isType(const std::string& lastSegment) const;
};

// The relationships part of `partName` ("" for the package itself).
std::string relationshipsPartOf(const std::string& partName);

// Reads the relationships of partName; none when the package has no
// relationships part for it.
std::vector<Relationship> readRelationships(const Package& package, const std::string& partName);

// Resolves a relative or absolute target against the part it comes from.
// Throws EngineError when it leads outside the package.
std::string resolveTarget(const std::string& sourcePart, const std::string& target);

}  // namespace engine::opc
