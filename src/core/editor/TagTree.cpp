/*
 * Sorts definition rows under a fixed set of category roots, chosen by substrings of the
 * lower-cased tag name, and builds a TreeNode tree from them. Because the parts compared are all
 * lower case, names must be lower-cased first (lowerCaseTagNames) or they fall to Miscellaneous.
 * emptyTagTree supplies the roots, addTagsToTree appends each tag with its label names, and
 * firstTreeTag picks the tag to show first.
 */
#include "editor/TagTree.h"

#include "util/Format.h"

#include <initializer_list>

namespace calvane {

namespace {
bool containsAny(std::string_view name, std::initializer_list<std::string_view> parts) {
    for (const std::string_view part : parts)
        if (name.find(part) != std::string_view::npos)
            return true;
    return false;
}
} // namespace

std::string_view tagCategory(std::string_view lowerName) {
    // The first match wins, so "fuel_idle" goes to Fuel rather than AirFlow, and "spark_egr" goes
    // to Spark.
    if (containsAny(lowerName, {"fuel_", "adapt"}))
        return "Fuel";
    if (containsAny(lowerName, {"spark_"}))
        return "Spark";
    if (containsAny(lowerName, {"trans_"}))
        return "Transmission";
    if (containsAny(lowerName, {"maf", "isc", "mass_air", "idle"}))
        return "AirFlow";
    if (containsAny(lowerName, {"hego_", "hego", "egr_", "egr"}))
        return "Emissions";
    if (containsAny(lowerName, {"dlog"}))
        return kCategoryDatalog;
    return kCategoryMiscellaneous;
}

std::string_view treeRootOf(std::string_view lowerName) {
    const std::string_view category = tagCategory(lowerName);
    // "Datalog" is not in kTreeRoots, so no root equals it and the tag falls through to
    // Miscellaneous.
    for (const std::string_view root : kTreeRoots)
        if (root == category)
            return root;
    return kCategoryMiscellaneous;
}

void lowerCaseTagNames(DefFile& def) {
    TextGrid& cells = def.cells();
    // Row 0 is left untouched. The indexes are rebuilt so that lookups by name see the lower-cased
    // names.
    for (int r = 1; r < cells.rowCount(); ++r)
        cells.setCell(r, colNAME, toLower(cells.cell(r, colNAME)));
    def.rebuildIndexes();
}

std::vector<TreeNode> emptyTagTree() {
    std::vector<TreeNode> roots;
    for (const std::string_view root : kTreeRoots)
        roots.push_back({std::string(root), 0, {}});
    return roots;
}

void addTagsToTree(std::vector<TreeNode>& roots, const DefFile& def) {
    // One pass for the label names instead of a scan per Table.
    const auto names = def.namesByAddress();
    // A missing address, such as a label of 0 with no tag at 0, gives an empty name, so no child
    // is added for it.
    auto nameAt = [&names](std::uint32_t addr) {
        const auto it = names.find(addr);
        return it == names.end() ? std::string() : it->second;
    };
    for (int r = 1; r <= def.tagCount(); ++r) {
        TagDef tag = def.readTagFields(r);
        // Only Tables get label names here; other types keep what readTagFields gave them.
        if (tag.isTable()) {
            tag.rowLabelName = nameAt(tag.rowLabel);
            tag.colLabelName = nameAt(tag.colLabel);
        }
        if (tag.name.empty())
            continue;
        const std::string_view rootName = treeRootOf(tag.name);
        TreeNode* root = nullptr;
        // This is a linear search by text. If roots lacks this root (for example, an empty vector
        // was passed in), it is appended at the end.
        for (TreeNode& candidate : roots)
            if (candidate.text == rootName) {
                root = &candidate;
                break;
            }
        if (root == nullptr) {
            roots.push_back({std::string(rootName), 0, {}});
            root = &roots.back();
        }
        // A tag node carries its definition row so it can be shown later; its label children carry
        // 0.
        TreeNode node{tag.name, r, {}};
        for (const std::string* label : {&tag.rowLabelName, &tag.colLabelName})
            if (!label->empty())
                node.children.push_back({*label, 0, {}});
        root->children.push_back(std::move(node));
    }
}

std::string firstTreeTag(const std::vector<TreeNode>& roots) {
    for (const TreeNode& root : roots)
        if (!root.children.empty())
            return root.children.front().text;
    return {};
}

} // namespace calvane
