#pragma once

#include "defs/DefFile.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

inline constexpr std::array<std::string_view, 6> kTreeRoots = {
    "Fuel", "Spark", "AirFlow", "Transmission", "Emissions", "Miscellaneous"};
inline constexpr std::string_view kCategoryDatalog = "Datalog";
inline constexpr std::string_view kCategoryMiscellaneous = "Miscellaneous";

// The category rule on a lower-cased tag name: the first match of "fuel_"/"adapt",
// "spark_", "trans_", "maf"/"isc"/"mass_air", "idle", "hego_"/"hego"/"egr_"/"egr", "dlog",
// else "Miscellaneous". May answer "Datalog", which has no root node.
std::string_view tagCategory(std::string_view lowerName);

// The root a tag goes under: its category, except that "Datalog" tags, having no root of
// their own, go under "Miscellaneous".
std::string_view treeRootOf(std::string_view lowerName);

// Lower-cases every NAME cell in place and rebuilds the indexes, as the editor does before
// building its tree.
void lowerCaseTagNames(DefFile& def);

struct TreeNode {
    std::string text;
    int row = 0; // the definition row of a tag node; 0 for roots and label names
    std::vector<TreeNode> children;
    bool operator==(const TreeNode&) const = default;
};

// The six roots without children.
std::vector<TreeNode> emptyTagTree();

// Adds every named tag row, in row order, as the last child of its root; a Table gets the
// names of its row-label and column-label tags as children, each only when not empty. Rows
// with an empty NAME are left out. The tree is only ever added to (a second bin loaded
// into the same window adds its tags).
void addTagsToTree(std::vector<TreeNode>& roots, const DefFile& def);

// The first child of the first root that has children: the tag shown after building; empty
// when the tree holds no tags.
std::string firstTreeTag(const std::vector<TreeNode>& roots);

} // namespace calvane
