// The category rule of the tag tree and the tree's content.

#include "editor/TagTree.h"
#include "EditFixture.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using test::makeDef;

// The cases are checked in order, and their notes pin the rule order: a name matching two rules
// takes the earlier rule's category, so dlog_fuel_pw lands in Fuel while dlog_rpm lands in
// Datalog. A name without an underscore, a prefix that differs only in case, and the empty name
// all fall to Miscellaneous.
TEST(TagTree, FirstMatchingRuleGivesTheCategory) {
    struct Case {
        const char* name;
        const char* category;
    };
    const std::vector<Case> cases = {
        {"fuel_open_loop", "Fuel"},
        {"spark_adapt_table", "Fuel"}, // rule 1 before rule 2
        {"isc_spark_adder", "Spark"},  // rule 2 before rule 4
        {"trans_shift_12", "Transmission"},
        {"maf_transfer", "AirFlow"},
        {"base_isc_rpm", "AirFlow"},
        {"mass_air_flow", "AirFlow"},
        {"idle_rpm_drive", "AirFlow"},
        {"hegosw", "Emissions"},
        {"egrate", "Emissions"},
        {"hego_switch", "Emissions"},
        {"dlog_rpm", "Datalog"},
        {"dlog_fuel_pw", "Fuel"},
        {"rev_limiter", "Miscellaneous"},
        {"fuel", "Miscellaneous"},       // no underscore
        {"Fuel_Table", "Miscellaneous"}, // the test is case-sensitive
        {"", "Miscellaneous"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tagCategory(c.name), c.category) << c.name;
}

// treeRootOf maps a Datalog category to the Miscellaneous root, because the tree's six roots have
// no Datalog entry. Other categories pass through unchanged, and dlog_ later in a name does not
// count.
TEST(TagTree, DatalogTagsGoUnderMiscellaneous) {
    EXPECT_EQ(treeRootOf("dlog_rpm"), "Miscellaneous");
    EXPECT_EQ(treeRootOf("spark_dlog"), "Spark");
    EXPECT_EQ(treeRootOf("egr_x"), "Emissions");
}

// The second field of each expected node is the definition row, counted from 1. The row-6 tag with
// an empty name gets no node. spark_base's column label 44 matches no tag address, so only its row
// label 20 (x_spark_rpm) appears under it, with row 0. Within each root, tags keep definition row
// order.
TEST(TagTree, TagsInRowOrderUnderTheirRootsWithLabelNames) {
    DefFile def = makeDef({
        {.name = "idle_rpm", .addr = "10"},
        {.name = "x_spark_rpm", .addr = "20", .type = "Function"},
        {.name = "spark_base", .addr = "30", .rowLabel = "20", .colLabel = "44", .type = "Table"},
        {.name = "isc_adder", .addr = "40"},
        {.name = "dlog_rpm", .addr = "50"},
        {.name = "", .addr = "60"},
        {.name = "fan_ect", .addr = "70"},
    });
    auto tree = emptyTagTree();
    addTagsToTree(tree, def);
    using N = TreeNode;
    const std::vector<TreeNode> expected = {
        N{"Fuel", 0, {}},
        N{"Spark", 0, {N{"x_spark_rpm", 2, {}}, N{"spark_base", 3, {N{"x_spark_rpm", 0, {}}}}}},
        N{"AirFlow", 0, {N{"idle_rpm", 1, {}}, N{"isc_adder", 4, {}}}},
        N{"Transmission", 0, {}},
        N{"Emissions", 0, {}},
        N{"Miscellaneous", 0, {N{"dlog_rpm", 5, {}}, N{"fan_ect", 7, {}}}},
    };
    EXPECT_EQ(tree, expected);
    // firstTreeTag takes the first tag of the first root that has any, in root order. Fuel is
    // empty here, so the first Spark tag is chosen; after fuel_x is added, Fuel wins.
    EXPECT_EQ(firstTreeTag(tree), "x_spark_rpm");

    // A second definition loaded into the same window adds to the tree.
    addTagsToTree(tree, makeDef({{.name = "fuel_x"}, {.name = "egr_y"}}));
    // fuel_x goes under Fuel and egr_y under Emissions. AirFlow keeps its two tags because the
    // second definition adds none there.
    EXPECT_EQ(tree[0].children.size(), 1u);
    EXPECT_EQ(tree[2].children.size(), 2u);
    EXPECT_EQ(tree[4].children.front().text, "egr_y");
    EXPECT_EQ(firstTreeTag(tree), "fuel_x");
}

TEST(TagTree, TableWithBothLabelsHasTwoChildrenAndTheFirstAirFlowTagIsShown) {
    DefFile def = makeDef({
        {.name = "maf_x", .addr = "10", .type = "Function"},
        {.name = "maf_y", .addr = "20", .type = "Function"},
        {.name = "maf_table", .addr = "30", .rowLabel = "10", .colLabel = "20", .type = "Table"},
    });
    auto tree = emptyTagTree();
    addTagsToTree(tree, def);
    // The label nodes follow the three tags in row order. The table's row label comes before its
    // column label.
    ASSERT_EQ(tree[2].children.size(), 3u);
    EXPECT_EQ(tree[2].children[2].children,
              (std::vector<TreeNode>{{"maf_x", 0, {}}, {"maf_y", 0, {}}}));
    EXPECT_EQ(firstTreeTag(tree), "maf_x");
    // An empty tree has no tag, so firstTreeTag gives the empty string.
    EXPECT_EQ(firstTreeTag(emptyTagTree()), "");
}

// lowerCaseTagNames rewrites the definition's own name cells. Lookup by the lower-case name and a
// tree built afterwards both see the new names.
TEST(TagTree, NamesAreLowerCasedInPlace) {
    DefFile def = makeDef({{.name = "Spark_Base", .addr = "10"}, {.name = "X_RPM", .addr = "20"}});
    lowerCaseTagNames(def);
    EXPECT_EQ(def.cell(1, colNAME), "spark_base");
    EXPECT_EQ(def.cell(2, colNAME), "x_rpm");
    EXPECT_EQ(def.FindTagByName("x_rpm"), 2);
    auto tree = emptyTagTree();
    addTagsToTree(tree, def);
    EXPECT_EQ(tree[1].children.front().text, "spark_base");
}

} // namespace
} // namespace calvane
