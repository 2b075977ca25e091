#pragma once

#include "editor/TagTree.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

// Whether a tag node of the tree stays shown, asked with the text of the root it is under.
// An empty function keeps every node. Filters compose with allOf, so the tree can be
// narrowed by several at once (a text typed by the user, and others).
using TagFilter = std::function<bool(std::string_view category, const TreeNode& tag)>;

// Tags whose name or category contains `text`, compared without regard to case. An empty
// text (or one of blanks only) gives the empty filter: nothing is narrowed.
TagFilter textFilter(std::string_view text);

// A tag stays only when every non-empty filter keeps it; the empty filter when none is set.
TagFilter allOf(std::vector<TagFilter> filters);

// Which node of the tree is shown, in the tree's own shape.
struct ShownNode {
    bool shown = true;
    // Opened in the tree: the node itself was not kept but nodes below it are shown.
    bool expand = false;
    std::vector<ShownNode> children;
    bool operator==(const ShownNode&) const = default;
};

// The child indexes from a root down to one node: {root, tag} or {root, tag, label}.
using TreePath = std::span<const std::size_t>;

// What the tree shows under `keep`:
// - with the empty filter, every node, roots without tags too;
// - a tag node that the filter keeps is shown with all its children;
// - a tag node it drops is still shown, and opened, when one of its children is kept, with
//   only those;
// - a root is shown, and opened, when any node under it is;
// - the node at `current` is always shown, and the nodes above it shown and opened, so the
//   tag on display never vanishes from the tree.
std::vector<ShownNode> filterTagTree(const std::vector<TreeNode>& roots, const TagFilter& keep,
                                     TreePath current = {});

} // namespace calvane
