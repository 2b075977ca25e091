/*
 * Tests the recent-file history: load() parses newline-separated text ending in END_OF_LIST, keeps
 * at most the given number of paths and asks the supplied predicate whether each path exists.
 * add() puts a path first, and serialize() and shouldSave() report it back. Each test builds its
 * own RecentFiles, so no state is shared between them.
 */
#include "app/RecentFiles.h"

#include <gtest/gtest.h>

#include <set>

namespace calvane {
namespace {

// Builds paths car<from>.bin through car<to>.bin, both ends included; names(1, 10) gives ten
// paths.
std::vector<std::string> names(int from, int to) {
    std::vector<std::string> out;
    for (int i = from; i <= to; ++i)
        out.push_back("/bins/car" + std::to_string(i) + ".bin");
    return out;
}

TEST(RecentFiles, LoadStripsAmpersandsTrimsAndSkipsMissingFiles) {
    const std::set<std::string> existing = {"/bins/a&b.bin", "/bins/ab.bin", "/bins/c.bin",
                                            "/bins/d.bin"};
    RecentFiles history;
    // "/bins/&a&b.bin" does not exist as written, so it is kept with its ampersands stripped. The
    // trailing spaces, CR and tab are trimmed, gone.bin is dropped, and the limit of 2 leaves out
    // d.bin.
    history.load("/bins/&a&b.bin  \r\n/bins/gone.bin\n/bins/c.bin\t\n/bins/d.bin\nEND_OF_LIST", 2,
                 [&](const std::string& p) { return existing.count(p) > 0; });
    EXPECT_EQ(history.entries(), (std::vector<std::string>{"/bins/ab.bin", "/bins/c.bin"}));
    EXPECT_EQ(history.menuItemCount(), 2);
}

TEST(RecentFiles, LoadKeepsAmpersandsOfPathsThatExistAsWritten) {
    const std::set<std::string> existing = {"/bins/R&D/car.bin", "/bins/RD/car.bin",
                                            "/bins/a&&b.bin", "/bins/ab.bin"};
    RecentFiles history;
    history.load("/bins/R&D/car.bin\n/bins/a&&b.bin\n/bins/a&b.bin\nEND_OF_LIST", 10,
                 [&](const std::string& p) { return existing.count(p) > 0; });
    // "/bins/a&b.bin" does not exist; without its '&' it names "/bins/ab.bin".
    EXPECT_EQ(history.entries(),
              (std::vector<std::string>{"/bins/R&D/car.bin", "/bins/a&&b.bin", "/bins/ab.bin"}));
    // What is loaded is written back unchanged.
    EXPECT_EQ(history.serialize(), "/bins/R&D/car.bin\n/bins/a&&b.bin\n/bins/ab.bin\nEND_OF_LIST");
}

TEST(RecentFiles, LoadCutsLongLines) {
    const std::string longPath(300, 'x');
    std::string seen;
    RecentFiles history;
    // The predicate records the path it was asked about, which shows the 300-character line
    // arriving cut to 254 characters.
    history.load(longPath + "\n", 10, [&](const std::string& p) {
        seen = p;
        return true;
    });
    EXPECT_EQ(seen.size(), 254u);
}

// Each add puts its path first and the limit of 10 drops the last one. Adding car11 pushes out
// car1, and re-adding car5 moves it to the front without a second copy.
TEST(RecentFiles, EleventhBinPushesTheOldestOutAndListedOnesMoveUp) {
    RecentFiles history;
    for (const auto& name : names(1, 10))
        history.add(name, 10);
    EXPECT_EQ(history.menuItemCount(), 10);
    EXPECT_EQ(history.entries().front(), "/bins/car10.bin");
    EXPECT_EQ(history.entries().back(), "/bins/car1.bin");

    history.add("/bins/car11.bin", 10);
    EXPECT_EQ(history.entries().size(), 10u);
    EXPECT_EQ(history.menuItemCount(), 10);
    EXPECT_EQ(history.entries().front(), "/bins/car11.bin");
    EXPECT_EQ(history.entries().back(), "/bins/car2.bin");

    history.add("/bins/car5.bin", 10);
    EXPECT_EQ(history.entries().size(), 10u);
    EXPECT_EQ(history.menuItemCount(), 10);
    EXPECT_EQ(history.entries()[0], "/bins/car5.bin");
    EXPECT_EQ(history.entries()[1], "/bins/car11.bin");
    // Comparison is exact: another spelling is another entry.
    history.add("/BINS/CAR5.BIN", 10);
    EXPECT_EQ(history.entries()[0], "/BINS/CAR5.BIN");
    EXPECT_EQ(history.entries()[1], "/bins/car5.bin");
}

TEST(RecentFiles, SerializeAndWhetherToSave) {
    RecentFiles history;
    // A history that has never been loaded or added to reports nothing to save.
    EXPECT_FALSE(history.shouldSave());
    history.add("/a.bin", 10);
    history.add("/b.bin", 10);
    EXPECT_TRUE(history.shouldSave());
    EXPECT_EQ(history.serialize(), "/b.bin\n/a.bin\nEND_OF_LIST");
}

TEST(RecentFiles, StripAmpersands) {
    // Every '&' is removed, doubled ones included, so "&&x" becomes "x".
    EXPECT_EQ(StripAmpersands("&File &&x"), "File x");
    EXPECT_EQ(StripAmpersands(""), "");
}

} // namespace
} // namespace calvane
