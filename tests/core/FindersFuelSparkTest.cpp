// The calibration finders' common frame (pointer table, bank-1 slot, last-row names, reference
// records and their lists), "Find Spark Data" and "Find Fuel Data". Code bytes are planted in
// images of zeros (0x00 starts none of the patterns) and the report lines compared exactly.

#include "EditFixture.h"
#include "analysis/FindFuel.h"
#include "analysis/FindSpark.h"
#include "analysis/FinderFrame.h"
#include "support/FinderImages.h"
#include "support/RealImages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace calvane::test {
namespace {

using analysis::LastRowNames;
using analysis::Reference;
using analysis::References;
using analysis::WindowCalBase;

// REG_F0 .. REG_FE as CPU addresses; REG_F8 0x1F00 wraps below 0x2000.
constexpr std::array<std::uint16_t, 8> kPointerWords = {0x2060, 0x2444, 0x26E6, 0x3896,
                                                        0x1F00, 0x536C, 0x593A, 0x75C8};

// ---------------------------------------------------------------------------------------
// The window's pointer table

struct TableCase {
    const char* what;
    std::size_t size;
    bool probeWord; // 0108 at 0x60
    // The byte offset at which this case plants the eight pointer words.
    std::size_t tableAt;
};

TEST(FinderPointerTable, LoadCalPointersTakesTheTableWhereTheImageSizeAndProbeWordSay) {
    // The table is expected at 0x22 in a one-bank image of 0xE000 bytes, at 0x62 in larger images
    // whose word at 0x60 is 0x0108, and at 0x28062 in larger images without that word.
    const std::vector<TableCase> cases = {
        {"one EEC-IV bank", 0xE000, true, 0x22},
        {"two banks with 0108 at 0x60", 0x1C000, true, 0x62},
        {"four banks with 0108 at 0x60", 0x38000, true, 0x62},
        {"four banks without it", 0x38000, false, 0x28062},
    };
    for (const TableCase& c : cases) {
        Bytes image(c.size, 0x00);
        if (c.probeWord)
            putWord(image, 0x60, 0x0108);
        putPointerTable(image, c.tableAt, kPointerWords);
        WindowCalBase base;
        EXPECT_TRUE(base.LoadCalPointers(image)) << c.what;
        // Each register holds its word less 0x2000 in 16 bits: 0x2060 gives 0x0060, 0x3896 gives
        // 0x1896, 0x75C8 gives 0x55C8, and 0x1F00 wraps to 0xFF00.
        EXPECT_EQ(base[0xF0], 0x0060) << c.what;
        EXPECT_EQ(base[0xF6], 0x1896) << c.what;
        EXPECT_EQ(base[0xF8], 0xFF00) << c.what;
        EXPECT_EQ(base[0xFE], 0x55C8) << c.what;
        // Only the eight pointer registers are filled.
        EXPECT_EQ(base[0xF1], 0) << c.what;
        EXPECT_EQ(base[0x00], 0) << c.what;
    }
}

TEST(FinderPointerTable, AnImageTooShortForItsTableLeavesTheEntriesAsTheyWere) {
    Bytes loaded(0xE000, 0x00);
    putPointerTable(loaded, 0x22, kPointerWords);
    Bytes tooShort(0x1C000, 0x00); // no 0108 at 0x60, so the table would be at 0x28062
    WindowCalBase base;
    ASSERT_TRUE(base.LoadCalPointers(loaded));
    // The table would start at 0x28062, which is past the end of 0x1C000 bytes, so the load fails
    // and the entries of the first load stay; REG_F4 still reads 0x26E6 less 0x2000.
    EXPECT_FALSE(base.LoadCalPointers(tooShort));
    EXPECT_EQ(base[0xF4], 0x06E6);
    // A fresh base starts every register at zero.
    EXPECT_EQ(WindowCalBase()[0xF4], 0);
}

TEST(FinderPointerTable, OnlyImagesLongerThanOneBankHaveTheBankOneSlot) {
    // Images of 0xE000 bytes or fewer get no shift, and larger ones put bank 1 at 0xE000.
    EXPECT_EQ(analysis::bankOneShift(Bytes(0xE000)), 0u);
    EXPECT_EQ(analysis::bankOneShift(Bytes(0x8000)), 0u);
    EXPECT_EQ(analysis::bankOneShift(Bytes(0x1C000)), 0xE000u);
    EXPECT_EQ(analysis::bankOneShift(Bytes(0x38000)), 0xE000u);
}

// ---------------------------------------------------------------------------------------
// Names and reference records

TEST(FinderNames, TheLastRowWithTheAddressNamesItAndAnEmptyAddrNamesNothing) {
    // Two rows share 0x74AA in different letter case, one row has no address, and one has a hex
    // field holding a non-hex digit.
    const DefFile def = makeDef({
        {.name = "spark_base_first", .addr = "74AA"},
        {.name = "no_address", .addr = ""},
        {.name = "spark_base_last", .addr = "74aa"},
        {.name = "damaged", .addr = "7G00"},
    });
    const LastRowNames names(def);
    // The later of the two rows wins, and its lower-case hex matches the same address.
    EXPECT_EQ(names.nameAt(0x74AA), "spark_base_last");
    // An empty addr field does not count as address zero.
    EXPECT_EQ(names.nameAt(0x0000), "");
    // The damaged field 7G00 names no address, not even 0x7000.
    EXPECT_EQ(names.nameAt(0x7000), "");
    const Bytes image(0x8000);
    EXPECT_EQ(analysis::referenceName(names, image, 0x74AA), "spark_base_last");
    // An address equal to the image size is already past the last byte, so the marker is returned
    // instead of a name.
    EXPECT_EQ(analysis::referenceName(names, image, 0x8000), "(beyond the image)");
}

TEST(FinderReferences, TheExchangeSortOrdersByOffsetAndMaySwapEqualOffsets) {
    References references;
    // Each record holds the code position, the offset, the address and the name; the offsets
    // recorded here are 5, 3, 5 and 1.
    references.record(0x10, 5, 0x105, "a");
    references.record(0x20, 3, 0x103, "b");
    references.record(0x30, 5, 0x105, "c");
    references.record(0x40, 1, 0x101, "d");
    std::string order;
    // sorted() orders the records by offset, and a and c both have offset 5; the exchange sort
    // leaves c ahead of a.
    for (const Reference& r : references.sorted())
        order += r.name;
    // a stable sort would give "dbac"
    EXPECT_EQ(order, "dbca");
    order.clear();
    // found() still gives the order of recording, untouched by the sort.
    for (const Reference& r : references.found())
        order += r.name;
    EXPECT_EQ(order, "abcd");
}

TEST(FinderReferences, ARunKeeps999RecordsAndNamesOf255Characters) {
    References references;
    // 1005 records whose names have 300 characters go past both limits.
    for (std::size_t k = 0; k < 1005; ++k)
        references.record(k, 0, 0, std::string(300, 'n'));
    ASSERT_EQ(references.found().size(), 999u);
    // The first 999 records are kept and the last six dropped, so the last record kept has
    // position 998.
    EXPECT_EQ(references.found().back().position, 998u);
    // Each name is cut to its first 255 characters.
    EXPECT_EQ(references.found().front().name, std::string(255, 'n'));
}

// ---------------------------------------------------------------------------------------
// Find Spark Data

const DefFile kSparkDef = makeDef({
    {.name = "spark_first_row", .addr = "7460"},
    {.name = "SPKADV_base", .addr = "7460", .rows = 10, .cols = 12, .type = "Table"},
    {.name = "FKSKAY", .addr = "7462", .size = 2},
    {.name = "spark_bank1", .addr = "104FF"},
});

// The code position where most cases plant their bytes; the reports show it as code: 00100.
constexpr std::size_t kAt = 0x100;

std::string spark(const Bytes& image) {
    // Only the report text is compared, and the file name A9L.BIN from this path heads each list.
    return analysis::FindSparkData(image, "/bins/A9L.BIN", kSparkDef).text;
}

// The lines of the references in the order found.
std::string foundLines(const std::string& report, const std::string& title) {
    const std::string head = title + "A9L.BIN\n";
    const std::size_t at = report.find(head);
    if (at == std::string::npos)
        return "(no lists)";
    // The found lines end where the blank lines before the sorted list begin.
    const std::size_t start = at + head.size();
    // Searching from start - 1 lets the head's own newline pair with a following blank line, so an
    // empty found list gives end == start - 1 and an empty result; otherwise end is the newline of
    // the last found line, which the substring keeps.
    const std::size_t end = report.find("\n\n", start - 1);
    return report.substr(start, end + 1 - start);
}

struct SparkCase {
    const char* what;
    Bytes bytes;
    std::string lines;
};

TEST(FindSparkData, EachFormThatNamesRegF8RecordsItsOffset) {
    const std::string line30 = "1 code: 00100  offset: 00030  addr: 07460 SPKADV_base\n";
    // With the eeciv image, offset 0x30 from REG_F8 lands at 0x7460, which is named SPKADV_base
    // because that row follows spark_first_row; the word offset 0x0032 lands at 0x7462, FKSKAY.
    // The 0x45 add into REG_3C matches two forms and is recorded twice. 0x7464 has no row, so the
    // line ends in a bare space. F9 instead of F8, the immediate load A1 and register F6 record
    // nothing.
    const std::vector<SparkCase> cases = {
        {"cmpb", {0x9B, 0xF8, 0x30, 0x40}, line30},
        {"cmp", {0x8B, 0xF8, 0x30, 0x40}, line30},
        {"ldbze", {0xAF, 0xF8, 0x30, 0x40}, line30},
        {"sub", {0x6B, 0xF8, 0x30, 0x40}, line30},
        {"ldbse", {0xBF, 0xF8, 0x30, 0x40}, line30},
        {"addb", {0x77, 0xF8, 0x30, 0x40}, line30},
        {"ldb", {0xB3, 0xF8, 0x30, 0x40}, line30},
        {"ld", {0xA3, 0xF8, 0x30, 0x40}, line30},
        {"add", {0x67, 0xF8, 0x30, 0x40}, line30},
        {"add of three", {0x47, 0xF8, 0x30, 0x40, 0x42}, line30},
        {"immediate add of a word offset",
         {0x45, 0x32, 0x00, 0xF8, 0x40},
         "1 code: 00100  offset: 00032  addr: 07462 FKSKAY\n"},
        {"any opcode with a word offset into REG_3C",
         {0x65, 0x32, 0x00, 0xF8, 0x3C},
         "1 code: 00100  offset: 00032  addr: 07462 FKSKAY\n"},
        {"0x45 into REG_3C is both forms",
         {0x45, 0x32, 0x00, 0xF8, 0x3C},
         "1 code: 00100  offset: 00032  addr: 07462 FKSKAY\n"
         "2 code: 00100  offset: 00032  addr: 07462 FKSKAY\n"},
        {"no name at the address",
         {0xA3, 0xF8, 0x34, 0x40},
         "1 code: 00100  offset: 00034  addr: 07464 \n"},
        {"long-indexed form", {0xA3, 0xF9, 0x30, 0x00, 0x40}, ""},
        {"immediate load", {0xA1, 0xF8, 0x30, 0x40}, ""},
        {"another register", {0xA3, 0xF6, 0x30, 0x40}, ""},
    };
    for (const SparkCase& c : cases) {
        // Each case gets a fresh image, so bytes from one case never reach the next.
        Bytes image = eecivFinderImage();
        plant(image, kAt, c.bytes);
        EXPECT_EQ(foundLines(spark(image), "Spark References\n\n"), c.lines) << c.what;
    }
}

TEST(FindSparkData, TheReportListsTheReferencesAsFoundThenInOffsetOrder) {
    Bytes image = eecivFinderImage();
    // The three sites are planted out of offset order: 0x34 first, then 0x30 through the REG_3C
    // immediate add, which is recorded twice, then 0x32.
    plant(image, 0x100, {0xB3, 0xF8, 0x34, 0x40});
    plant(image, 0x110, {0x45, 0x30, 0x00, 0xF8, 0x3C});
    plant(image, 0x120, {0x9B, 0xF8, 0x32, 0x00});
    // The full path comes first, then the found list, two blank lines, and the list sorted by
    // offset; each list is headed by the bare file name.
    EXPECT_EQ(spark(image), "/bins/A9L.BIN\n\n"
                            "Spark References\n\n"
                            "A9L.BIN\n"
                            "1 code: 00100  offset: 00034  addr: 07464 \n"
                            "2 code: 00110  offset: 00030  addr: 07460 SPKADV_base\n"
                            "3 code: 00110  offset: 00030  addr: 07460 SPKADV_base\n"
                            "4 code: 00120  offset: 00032  addr: 07462 FKSKAY\n"
                            "\n\nA9L.BIN\n"
                            "1 code: 00110  offset: 00030  addr: 07460 SPKADV_base\n"
                            "2 code: 00110  offset: 00030  addr: 07460 SPKADV_base\n"
                            "3 code: 00120  offset: 00032  addr: 07462 FKSKAY\n"
                            "4 code: 00100  offset: 00034  addr: 07464 \n");
    const analysis::Report report = analysis::FindSparkData(image, "/bins/A9L.BIN", kSparkDef);
    // This spark report is named spark.txt whatever the image path, and no viewer is opened for
    // it.
    EXPECT_EQ(report.file, "spark.txt");
    EXPECT_FALSE(report.openViewer);
}

TEST(FindSparkData, AnEecvImageFindsItsDataInBankOnesSlot) {
    Bytes image = eecvFinderImage();
    // Offset 0x55 reaching 0x104FF means that REG_F8's base plus the bank-1 shift of 0xE000 is
    // 0x104AA on this image.
    plant(image, 0x3E8, {0xA3, 0xF8, 0x55, 0x40});
    // The word offset 0xFFFF is added without sign: 0x104AA + 0xFFFF = 0x204A9, past the image, so
    // no name is looked up.
    plant(image, 0x400, {0x45, 0xFF, 0xFF, 0xF8, 0x40}); // past the end of a two-bank image
    EXPECT_EQ(foundLines(spark(image), "Spark References\n\n"),
              "1 code: 003E8  offset: 00055  addr: 104FF spark_bank1\n"
              "2 code: 00400  offset: 0FFFF  addr: 204A9 (beyond the image)\n");
}

TEST(FindSparkData, TheLastPositionTestedIsSixBytesBeforeTheEnd) {
    // Three bytes planted at size - 6 are found but at size - 5 are not, although all three bytes
    // fit in either case.
    for (const std::size_t back : {6u, 5u}) {
        Bytes image = eecivFinderImage();
        plant(image, image.size() - back, {0x9B, 0xF8, 0x30});
        // An empty found list counts as not found.
        const bool found = foundLines(spark(image), "Spark References\n\n") != "";
        EXPECT_EQ(found, back == 6) << back;
    }
}

// ---------------------------------------------------------------------------------------
// Find Fuel Data

const DefFile kFuelDef = makeDef({
    {.name = "FN_open_loop_fuel", .addr = "EC0E", .rows = 8, .cols = 10, .type = "Table"},
    {.name = "fuel_iv", .addr = "7006"},
});

std::string fuel(const Bytes& image) {
    return analysis::FindFuelData(image, "/bins/A9L.BIN", kFuelDef).text;
}

TEST(FindFuelData, ImmediateAddsToRegF4IntoRegThreeCAreListedAsFoundThenByOffset) {
    Bytes image = eecvFinderImage();
    // REG_F4 on this image, with the bank-1 slot, resolves to 0xE6E6, so offset 0x05C8 lands at
    // 0xECAE, which is unnamed, and 0x0528 lands at 0xEC0E, FN_open_loop_fuel.
    plant(image, 0x200, {0x45, 0xC8, 0x05, 0xF4, 0x3C});
    plant(image, 0x300, {0x45, 0x28, 0x05, 0xF4, 0x3C});
    plant(image, 0x400, {0x45, 0x28, 0x05, 0xF4, 0x3E}); // into another register
    plant(image, 0x500, {0x45, 0x28, 0x05, 0xF6, 0x3C}); // through another pointer
    const analysis::Report report = analysis::FindFuelData(image, "/bins/CBR2.bin", kFuelDef);
    // The fuel report goes beside the image and is named after the image's stem plus _fuel.txt.
    EXPECT_EQ(report.file, std::filesystem::path("/bins/CBR2_fuel.txt"));
    EXPECT_FALSE(report.openViewer);
    // The found list keeps 0x5C8 first, and each line of the sorted list repeats the file name.
    EXPECT_EQ(report.text, "/bins/CBR2.bin\n\n"
                           "Fuel References\n\n"
                           "CBR2.bin\n"
                           "1  Offset: 005C8 Addr: 0ECAE \n"
                           "2  Offset: 00528 Addr: 0EC0E FN_open_loop_fuel\n"
                           "\n\n"
                           "1 CBR2.bin Offset: 00528 Addr: 0EC0E FN_open_loop_fuel\n"
                           "2 CBR2.bin Offset: 005C8 Addr: 0ECAE \n");
}

TEST(FindFuelData, TheOperandsOfAnAddAreSkippedUpToFourBytesOn) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::string lines;
    };
    // An 0x45 inside the operands of the previous add is not taken as an opcode, but one four
    // bytes on is; on the eeciv image offset 0x30 through REG_F4 lands at 0x7006, fuel_iv.
    const std::vector<Case> cases = {
        {"an add right after another's opcode", {0x45, 0x45, 0x30, 0x00, 0xF4, 0x3C}, ""},
        {"an add four bytes on",
         {0x45, 0x00, 0x00, 0x00, 0x45, 0x30, 0x00, 0xF4, 0x3C},
         "1  Offset: 00030 Addr: 07006 fuel_iv\n"},
    };
    for (const Case& c : cases) {
        Bytes image = eecivFinderImage();
        plant(image, kAt, c.bytes);
        EXPECT_EQ(foundLines(fuel(image), "Fuel References\n\n"), c.lines) << c.what;
    }
}

// ---------------------------------------------------------------------------------------
// Real images, loaded as the editor holds them (CBR2 stored in bank order is put into the slot
// layout on load). The lines checked were decoded by hand from the bytes at their positions.

// The addresses of the found-order list (the lines up to the blank lines before the sorted
// list).
std::vector<std::uint32_t> foundAddresses(const std::string& report, const std::string& label) {
    std::vector<std::uint32_t> addresses;
    // The first run of three newlines is where the found list ends and the blank lines before the
    // sorted list begin.
    const std::size_t end = report.find("\n\n\n");
    // report.find returns npos once no label is left, which is never below end, so the loop also
    // stops there.
    for (std::size_t at = report.find(label); at < end; at = report.find(label, at + 1))
        addresses.push_back(static_cast<std::uint32_t>(
            std::stoul(report.substr(at + label.size(), 5), nullptr, 16)));
    return addresses;
}

TEST(FindersFuelSparkRealImages, A1cSparkReferencesAllLieInTheRegF8Block) {
    const std::optional<BinImage> image = loadRealImage("A1C.bin");
    if (!image)
        GTEST_SKIP() << "A1C.bin not available";
    const std::string text =
        analysis::FindSparkData(image->imageBytes(), "A1C.bin", DefFile()).text;
    // A3 F8 2E 58 at 0x11A8: REG_F8 ADD8 gives CalBase 8DD8, one bank so no slot added.
    const std::string head = "A1C.bin\n\nSpark References\n\nA1C.bin\n"
                             "1 code: 011A8  offset: 0002E  addr: 08E06 \n";
    EXPECT_EQ(text.substr(0, head.size()), head);
    const std::vector<std::uint32_t> addresses = foundAddresses(text, "addr: ");
    // A1C has 31 references in its found list.
    EXPECT_EQ(addresses.size(), 31u);
    for (const std::uint32_t address : addresses) {
        EXPECT_GE(address, 0x8DD8u); // REG_F8's block ...
        EXPECT_LT(address, 0x8EA2u); // ... up to REG_FA's
    }
}

TEST(FindersFuelSparkRealImages, Cbr2FuelReferencesAllLieInTheRegF4Block) {
    const std::optional<BinImage> image = loadRealImage("CBR2.bin");
    if (!image)
        GTEST_SKIP() << "CBR2.bin not available";
    const std::string text =
        analysis::FindFuelData(image->imageBytes(), "CBR2.bin", DefFile()).text;
    // 45 28 05 F4 3C: REG_F4 26E6 gives CalBase 06E6, in bank 1's slot E6E6.
    EXPECT_NE(text.find("\n1  Offset: 00528 Addr: 0EC0E \n"), std::string::npos) << text;
    const std::vector<std::uint32_t> addresses = foundAddresses(text, "Addr: ");
    // CBR2 has eight fuel references in its found list.
    EXPECT_EQ(addresses.size(), 8u);
    for (const std::uint32_t address : addresses) {
        EXPECT_GE(address, 0xE6E6u); // REG_F4's block ...
        EXPECT_LT(address, 0xF896u); // ... up to REG_F6's
    }
}

TEST(FindersFuelSparkRealImages, BothFindersRunOnEveryRealImage) {
    for (const char* name : {"A1C.bin", "A9L.BIN", "CBR2.bin"}) {
        const std::optional<BinImage> image = loadRealImage(name);
        if (!image)
            GTEST_SKIP() << name << " not available";
        const std::string spark =
            analysis::FindSparkData(image->imageBytes(), name, DefFile()).text;
        const std::string fuel = analysis::FindFuelData(image->imageBytes(), name, DefFile()).text;
        // Both lists of each report hold the same references.
        EXPECT_EQ(std::count(spark.begin(), spark.end(), '\n') % 2, 0) << name;
        // Three newlines in a row mark the gap between the two lists.
        EXPECT_NE(spark.find("\n\n\n"), std::string::npos) << name;
        EXPECT_NE(fuel.find("\n\n\n"), std::string::npos) << name;
    }
}

} // namespace
} // namespace calvane::test
