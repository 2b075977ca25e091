#pragma once

#include "formats/xdf/XdfImport.h"

#include "../../core/support/GridText.h"
#include "editor/TagGrid.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace calvane::test {

// The import of an XDF text that must succeed.
inline XdfImport importedText(const std::vector<std::uint8_t>& bytes) {
    auto result = importXdf(bytes, "test.xdf");
    EXPECT_TRUE(result.ok()) << result.message();
    return result.ok() ? std::move(*result) : XdfImport{};
}

inline const std::string& cellOf(const XdfImport& imported, int row, DefColumn col) {
    return imported.definition.cell(row, col);
}

// The tag's grid as the data editor fills it, one line per row, cells tab-separated.
inline std::string gridText(std::span<const std::uint8_t> image, const DefFile& def,
                            const std::string& name) {
    TextGrid grid;
    FillTagGrid(grid, image, def, name);
    return test::gridText(grid);
}

} // namespace calvane::test
