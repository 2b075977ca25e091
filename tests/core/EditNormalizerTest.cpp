// The normalizer items of the grid popup and linking a normalizer function to a table.

#include "EditFixture.h"
#include "editor/NormalizerMenu.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace calvane {
namespace {

using Kind = PopupItem::Kind;
using test::makeDef;

// A label cell holds the address of the function it links to: a row label is an X link and a
// column label a Y link.
class EditNormalizer : public ::testing::Test {
protected:
    // spark uses x_rpm for its columns and y_load for its rows; fuel uses x_rpm for its rows,
    // after spark. free_fn labels nothing.
    DefFile def = makeDef({
        {.name = "x_rpm", .addr = "10", .type = "Function"},
        {.name = "y_load", .addr = "20", .type = "Function"},
        {.name = "spark", .addr = "30", .rowLabel = "10", .colLabel = "20", .type = "Table"},
        {.name = "fuel", .addr = "40", .colLabel = "10", .type = "Table"},
        {.name = "free_fn", .addr = "50", .type = "Function"},
        {.name = "limit", .addr = "60"},
    });
    std::vector<PopupItem> itemsOf(const char* name) {
        // The tag is looked up by name in the fixture's current definition, so tests that replace
        // def see their own tags.
        return normalizerItems(def, def.tagByName(name));
    }
};

// Each list opens with a separator. A table lists its X and then its Y function. A linked function
// lists the tables that use it, then a separator and a "this" item for its axis. A free function
// gets both "as" items, and a Scalar gets only the separator.
TEST_F(EditNormalizer, ItemsPerTagKind) {
    const PopupItem sep{Kind::Separator, ""};
    EXPECT_EQ(itemsOf("spark"),
              (std::vector<PopupItem>{sep, {Kind::ShowTag, "x_rpm"}, {Kind::ShowTag, "y_load"}}));
    EXPECT_EQ(itemsOf("fuel"), (std::vector<PopupItem>{sep, {Kind::ShowTag, "x_rpm"}}));
    // Once x_rpm is found as an x normalizer, fuel's column link is not looked at.
    EXPECT_EQ(
        itemsOf("x_rpm"),
        (std::vector<PopupItem>{sep, {Kind::ShowTag, "spark"}, sep, {Kind::LinkX, kLinkThisX}}));
    EXPECT_EQ(
        itemsOf("y_load"),
        (std::vector<PopupItem>{sep, {Kind::ShowTag, "spark"}, sep, {Kind::LinkY, kLinkThisY}}));
    EXPECT_EQ(itemsOf("free_fn"),
              (std::vector<PopupItem>{sep, {Kind::LinkX, kLinkAsX}, {Kind::LinkY, kLinkAsY}}));
    EXPECT_EQ(itemsOf("limit"), (std::vector<PopupItem>{sep}));
}

// Here the column link is met first, so the search goes on and finds the row link as well; LinkX
// still comes before LinkY.
TEST_F(EditNormalizer, AColumnLinkBeforeARowLinkGivesBothItems) {
    def = makeDef({
        {.name = "fn", .addr = "10", .type = "Function"},
        {.name = "a", .addr = "30", .colLabel = "10", .type = "Table"},
        {.name = "b", .addr = "40", .rowLabel = "10", .type = "Table"},
    });
    EXPECT_EQ(itemsOf("fn"), (std::vector<PopupItem>{{Kind::Separator, ""},
                                                     {Kind::ShowTag, "a"},
                                                     {Kind::ShowTag, "b"},
                                                     {Kind::Separator, ""},
                                                     {Kind::LinkX, kLinkThisX},
                                                     {Kind::LinkY, kLinkThisY}}));
}

// With no table to link to, even a free function gets no "as" items.
TEST_F(EditNormalizer, WithoutTablesAFunctionGetsNoLinkItems) {
    def = makeDef({{.name = "fn", .addr = "10", .type = "Function"}});
    EXPECT_EQ(itemsOf("fn"), (std::vector<PopupItem>{{Kind::Separator, ""}}));
    EXPECT_TRUE(tableNames(def).empty());
}

// Row 0 of the definition is the header, so fuel is row 4. A Y link writes free_fn's address as
// four hex digits into the column label and leaves the file unwritten. An X link matches "FUEL"
// regardless of case, writes the row label and saves the whole definition, the earlier Y link
// included.
TEST_F(EditNormalizer, XLinkSetsRowLabelAndSavesYLinkOnlyChangesMemory) {
    test::TempDir dir;
    const auto path = dir / "MINE.DEF";
    def.setPath(path);
    EXPECT_EQ(tableNames(def), (std::vector<std::string>{"spark", "fuel"}));
    const TagDef freeFn = def.tagByName("free_fn");

    ASSERT_TRUE(linkNormalizer(def, freeFn, "fuel", NormalizerAxis::Y));
    EXPECT_EQ(def.cell(4, colCOL_LABEL), "0050");
    EXPECT_FALSE(std::filesystem::exists(path));

    ASSERT_TRUE(linkNormalizer(def, freeFn, "FUEL", NormalizerAxis::X));
    EXPECT_EQ(def.cell(4, colROW_LABEL), "0050");
    DefFile saved;
    ASSERT_TRUE(LoadDefFile(saved, path));
    EXPECT_EQ(saved.cell(4, colROW_LABEL), "0050");
    EXPECT_EQ(saved.cell(4, colCOL_LABEL), "0050");
    EXPECT_EQ(normalizerItems(def, freeFn)[1], (PopupItem{Kind::ShowTag, "fuel"}));
}

TEST_F(EditNormalizer, LinkToAMissingTableChangesNothing) {
    const auto before = def.cells();
    // "limit" is a Scalar and not a table, and "nothing" names no tag, so both links fail and
    // leave every cell as it was.
    EXPECT_FALSE(linkNormalizer(def, def.tagByName("x_rpm"), "limit", NormalizerAxis::Y));
    EXPECT_FALSE(linkNormalizer(def, def.tagByName("x_rpm"), "nothing", NormalizerAxis::X));
    EXPECT_EQ(def.cells(), before);
}

} // namespace
} // namespace calvane
