// The type-use report of timberpaw-check: which registered component types no scene of the
// build list places. Each such type must be explained in the content folder's
// unplaced_types.json, so a component cannot fall out of the shipped game unnoticed:
//
//   {"types": {"<type>": "<why no scene places it>", ...}}
//
// "types" holds the types that truly have no place (docs/ARCHITECTURE.md gives the same one
// line each). Problems: a registered type that
// no scene places and the file does not explain; an entry naming a type that is not registered;
// an entry for a type that a scene places after all (the entry is stale). A content folder
// without the file (a test fixture) gets the report without the problems.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tp {

struct UnplacedType {
    std::string name;
    std::string reason;  // "" when the file does not explain it
};

struct TypeUseReport {
    std::vector<UnplacedType> unplaced;  // in name order
    std::vector<std::string> problems;   // one complete sentence each
};

// registered: every registered type name; scenes: the scene files of the build list (ones that
// cannot be read are left to the scene check); explanations: the unplaced_types.json to read.
TypeUseReport checkTypeUse(const std::vector<std::string>& registered,
                           const std::vector<std::filesystem::path>& scenes,
                           const std::filesystem::path& explanations);

}  // namespace tp
