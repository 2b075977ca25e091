/*
 * Works out which nodes of the tag tree stay visible under a predicate, returning ShownNode values
 * that mirror the tree's shape. textFilter and allOf build predicates. filterTagTree goes from
 * roots to tags to labels: it keeps a whole subtree when its tag is kept, otherwise only the kept
 * descendants, opening their ancestors. It then forces the current node's path to stay visible.
 */
#include "editor/TagTreeFilter.h"

#include "util/Format.h"

#include <algorithm>

namespace calvane {

namespace {

std::string_view trimmed(std::string_view text) {
    // Only spaces are trimmed, so "  ab " becomes "ab", while tabs are kept.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool containsNoCase(std::string_view text, std::string_view lowerPart) {
    return toLower(text).find(lowerPart) != std::string::npos;
}

// A default ShownNode is shown and not opened, so the whole subtree is visible with nothing
// expanded.
ShownNode everything(const TreeNode& node) {
    ShownNode shown;
    for (const TreeNode& child : node.children)
        shown.children.push_back(everything(child));
    return shown;
}

// A tag node and its label children under a filter that narrows.
ShownNode filterTag(std::string_view category, const TreeNode& tag, const TagFilter& keep) {
    // Label children are asked with the tag's category too, so a label whose name matches keeps
    // its parent tag shown.
    if (keep(category, tag))
        return everything(tag);
    ShownNode shown{.shown = false, .expand = false, .children = {}};
    for (const TreeNode& child : tag.children) {
        shown.children.push_back(filterTag(category, child, keep));
        shown.shown = shown.shown || shown.children.back().shown;
    }
    shown.expand = shown.shown;
    return shown;
}

// Each index is checked against the node count at its level, so a path that no longer fits the
// tree is ignored instead of indexing out of range.
bool pathInside(const std::vector<TreeNode>& nodes, TreePath path) {
    if (path.empty())
        return true;
    return path.front() < nodes.size() && pathInside(nodes[path.front()].children, path.subspan(1));
}

void showPath(std::vector<ShownNode>& nodes, TreePath path) {
    if (path.empty())
        return;
    ShownNode& node = nodes[path.front()];
    node.shown = true;
    // Every node above the last one on the path is opened; the last keeps its own expand flag.
    node.expand = node.expand || path.size() > 1;
    showPath(node.children, path.subspan(1));
}

} // namespace

TagFilter textFilter(std::string_view text) {
    // The text is lower-cased once here, so each call only lower-cases the node text.
    const std::string part = toLower(trimmed(text));
    if (part.empty())
        return {};
    return [part](std::string_view category, const TreeNode& tag) {
        return containsNoCase(category, part) || containsNoCase(tag.text, part);
    };
}

TagFilter allOf(std::vector<TagFilter> filters) {
    // Empty functions are dropped first, so a list of only empty filters yields the empty filter,
    // which keeps everything.
    std::erase_if(filters, [](const TagFilter& filter) { return !filter; });
    if (filters.empty())
        return {};
    return [filters = std::move(filters)](std::string_view category, const TreeNode& tag) {
        return std::all_of(filters.begin(), filters.end(),
                           [&](const TagFilter& filter) { return filter(category, tag); });
    };
}

std::vector<ShownNode> filterTagTree(const std::vector<TreeNode>& roots, const TagFilter& keep,
                                     TreePath current) {
    std::vector<ShownNode> shown;
    for (const TreeNode& root : roots) {
        // With no filter, every root is shown whole, including roots that have no tags.
        if (!keep) {
            shown.push_back(everything(root));
            continue;
        }
        ShownNode node{.shown = false, .expand = false, .children = {}};
        for (const TreeNode& tag : root.children) {
            node.children.push_back(filterTag(root.text, tag, keep));
            node.shown = node.shown || node.children.back().shown;
        }
        node.expand = node.shown;
        shown.push_back(std::move(node));
    }
    // For example, current {2, 5} shows root 2 and opens it, and shows its sixth tag.
    if (pathInside(roots, current))
        showPath(shown, current);
    return shown;
}

} // namespace calvane
