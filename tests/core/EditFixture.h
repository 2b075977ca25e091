#pragma once

// Small definitions and images for the data editor tests: rows are given by field, the image
// is plain bytes, so each test shows exactly the cells it is about.

#include "defs/DefFile.h"
#include "editor/TagGrid.h"
#include "grid/TextGrid.h"
#include "image/BinImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace calvane::test {

struct TagRow {
    std::string name = {};
    std::string addr = "0";
    int size = 1;
    int xsign = 0;
    int ysign = 0;
    int xbp = 0;
    int ybp = 0;
    int rows = 1;
    int cols = 1;
    std::string rowName = {};
    std::string rowUnits = {};
    std::string rowLabel = {};
    std::string colName = {};
    std::string colUnits = {};
    std::string colLabel = {};
    std::string type = "Scalar";
    std::string xmult = "1";
    std::string ymult = "1";
};

inline DefFile makeDef(std::initializer_list<TagRow> rows) {
    DefFile def;
    def.cells().resize(1, kDefColumnCount);
    for (const TagRow& r : rows)
        def.cells().appendRow({r.name, r.addr, std::to_string(r.size), std::to_string(r.xsign),
                               std::to_string(r.ysign), std::to_string(r.xbp),
                               std::to_string(r.ybp), std::to_string(r.rows),
                               std::to_string(r.cols), r.rowName, r.rowUnits, r.rowLabel, r.colName,
                               r.colUnits, r.colLabel, r.type, r.xmult, r.ymult, "1"});
    def.rebuildIndexes();
    return def;
}

// An image of `length` bytes, all `fill`, with `bytes` written from `at` on.
inline BinImage
makeImage(std::size_t length, std::uint8_t fill = 0,
          std::initializer_list<std::pair<std::size_t, std::vector<std::uint8_t>>> placed = {}) {
    std::vector<std::uint8_t> file(length, fill);
    for (const auto& [at, bytes] : placed)
        for (std::size_t i = 0; i < bytes.size(); ++i)
            file[at + i] = bytes[i];
    return BinImage::fromFileBytes(file, "/nowhere/car.bin", kByteOrderFord);
}

inline std::vector<std::uint8_t> slice(const BinImage& image, std::size_t at, std::size_t n) {
    return {image.working().begin() + static_cast<std::ptrdiff_t>(at),
            image.working().begin() + static_cast<std::ptrdiff_t>(at + n)};
}

// The grid's cells from (top, left) to (bottom, right), row by row.
inline std::vector<std::string> cells(const TextGrid& grid, int top, int left, int bottom,
                                      int right) {
    std::vector<std::string> out;
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            out.push_back(grid.cell(r, c));
    return out;
}

// sc: a 1 × 3 Scalar of bytes; tb: a 3 × 4 Table of unsigned bytes; fn: a 3 × 2 Function of
// words, unsigned inputs, signed outputs with YBP 2; odd: a type the editor does not know.
class EditorTest : public ::testing::Test {
protected:
    static constexpr std::size_t kTb = 0x10;
    static constexpr std::size_t kFn = 0x30;

    DefFile def = makeDef({
        {.name = "sc", .addr = "0", .rows = 1, .cols = 3},
        {.name = "tb", .addr = "10", .rows = 3, .cols = 4, .type = "Table"},
        {.name = "fn",
         .addr = "30",
         .size = 2,
         .ysign = 1,
         .ybp = 2,
         .rows = 3,
         .cols = 2,
         .type = "Function"},
        {.name = "odd", .addr = "50", .rows = 2, .cols = 2, .type = "Unknown"},
    });
    static std::vector<std::uint8_t> tbBytes() {
        return {10, 99, 99, 40, 100, 100, 100, 40, 1, 2, 3, 4};
    }
    // Inputs 16, 32, 48; outputs 1, −2, 3.
    static std::vector<std::uint8_t> fnBytes() {
        return {0x10, 0, 4, 0, 0x20, 0, 0xF8, 0xFF, 0x30, 0, 0x0C, 0};
    }
    BinImage image = makeImage(
        0x60, 0, {{0, {1, 2, 3}}, {kTb, tbBytes()}, {kFn, fnBytes()}, {0x50, {5, 5, 5, 5}}});
    TextGrid grid;

    TagDef show(const std::string& name) {
        return FillTagGrid(grid, image.imageBytes(), def, name).tag;
    }
};

} // namespace calvane::test
