// Narrowing the tag tree to the tags a filter keeps.

#include "editor/TagTreeFilter.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using N = TreeNode;

// Fuel: fuel_base; Spark: spark_base (a Table with the label names rpm_norm and load_norm),
// spark_adder; AirFlow: maf_transfer; Miscellaneous: a long imported name; the other roots
// without tags.
std::vector<TreeNode> sampleTree() {
    return {
        N{"Fuel", 0, {N{"fuel_base", 1, {}}}},
        N{"Spark",
          0,
          {N{"spark_base", 2, {N{"rpm_norm", 0, {}}, N{"load_norm", 0, {}}}},
           N{"spark_adder", 3, {}}}},
        N{"AirFlow", 0, {N{"maf_transfer", 4, {}}}},
        N{"Transmission", 0, {}},
        N{"Emissions", 0, {}},
        N{"Miscellaneous", 0, {N{"Long_Name_From_An_Import", 5, {}}}},
    };
}

// The shown nodes as text: each name, ">" when it is opened, and its shown children in
// brackets. A result whose shape differs from the tree's shows "!".
std::string describe(const std::vector<TreeNode>& nodes, const std::vector<ShownNode>& shown) {
    if (nodes.size() != shown.size())
        return "!";
    std::string out;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (!shown[k].shown)
            continue;
        if (!out.empty())
            out += ' ';
        out += nodes[k].text;
        if (shown[k].expand)
            out += '>';
        const std::string inner = describe(nodes[k].children, shown[k].children);
        if (!inner.empty())
            out += '(' + inner + ')';
    }
    return out;
}

std::string filtered(std::string_view text, std::vector<std::size_t> current = {}) {
    const auto tree = sampleTree();
    return describe(tree, filterTagTree(tree, textFilter(text), current));
}

TEST(TagTreeFilter, EmptyTextNarrowsNothingAndOpensNothing) {
    const std::string everything = "Fuel(fuel_base) Spark(spark_base(rpm_norm load_norm) "
                                   "spark_adder) AirFlow(maf_transfer) Transmission Emissions "
                                   "Miscellaneous(Long_Name_From_An_Import)";
    for (const char* text : {"", "   "}) {
        EXPECT_FALSE(textFilter(text)) << '"' << text << '"';
        EXPECT_EQ(filtered(text), everything) << '"' << text << '"';
    }
}

TEST(TagTreeFilter, TagNamesAndCategoriesMatchWithoutRegardToCase) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const std::vector<Case> cases = {
        // The category matches: all its tags, each with its label names, unopened.
        {"SPARK", "Spark>(spark_base(rpm_norm load_norm) spark_adder)"},
        // Tags of several categories; blanks around the text do not count.
        {" base ", "Fuel>(fuel_base) Spark>(spark_base(rpm_norm load_norm))"},
        // A label name alone keeps its table, opened, with that label only.
        {"Load_N", "Spark>(spark_base>(load_norm))"},
        {"norm", "Spark>(spark_base>(rpm_norm load_norm))"},
        // Upper case in a stored name.
        {"from_an", "Miscellaneous>(Long_Name_From_An_Import)"},
        // A category without tags has nothing to show.
        {"transmission", ""},
        {"nothing_has_this", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(filtered(c.text), c.shown) << c.text;
}

TEST(TagTreeFilter, TheCurrentNodeStaysShownWithTheNodesAboveItOpened) {
    // Spark / spark_base / load_norm is on display while "maf" is typed.
    EXPECT_EQ(filtered("maf", {1, 0, 1}), "Spark>(spark_base>(load_norm)) AirFlow>(maf_transfer)");
    // A tag on display.
    EXPECT_EQ(filtered("maf", {0, 0}), "Fuel>(fuel_base) AirFlow>(maf_transfer)");
    // A path that leads out of the tree (a stale one) shows nothing extra.
    EXPECT_EQ(filtered("maf", {9, 9}), "AirFlow>(maf_transfer)");
    EXPECT_EQ(filtered("maf", {1, 7}), "AirFlow>(maf_transfer)");
}

TEST(TagTreeFilter, FiltersComposeSoEveryOneMustKeepATag) {
    // Stands in for any second predicate on the tag.
    const TagFilter tableRow = [](std::string_view, const TreeNode& tag) { return tag.row == 2; };
    EXPECT_FALSE(allOf({}));
    EXPECT_FALSE(allOf({TagFilter{}, textFilter("")}));

    const auto tree = sampleTree();
    // "spark" keeps both Spark tags by their category; the second filter keeps one of them.
    EXPECT_EQ(describe(tree, filterTagTree(tree, allOf({textFilter("spark"), tableRow}))),
              "Spark>(spark_base(rpm_norm load_norm))");
    // Here the text keeps fuel_base and the second filter none of the Fuel tags.
    EXPECT_EQ(describe(tree, filterTagTree(tree, allOf({textFilter("base"), tableRow}))),
              "Spark>(spark_base(rpm_norm load_norm))");
    // The empty text filter leaves the other one to decide alone.
    EXPECT_EQ(describe(tree, filterTagTree(tree, allOf({textFilter(""), tableRow}))),
              describe(tree, filterTagTree(tree, tableRow)));
}

} // namespace
} // namespace calvane
