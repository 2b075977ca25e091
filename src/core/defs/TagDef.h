#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace calvane {

// The 19 columns of a definition row, in file order.
enum DefColumn : int {
    colNAME,
    colADDR,
    colSIZE,
    colXSIGN,
    colYSIGN,
    colXBP,
    colYBP,
    colROWS,
    colCOLS,
    colROW_NAME,
    colROW_UNITS,
    colROW_LABEL,
    colCOL_NAME,
    colCOL_UNITS,
    colCOL_LABEL,
    colTYPE,
    colXMULT,
    colYMULT,
    colLEVEL,
};

inline constexpr int kDefColumnCount = 19;

// The largest extent a tag reports: far beyond any image, yet small enough that an address
// plus an extent never overflows 64 bits.
inline constexpr std::uint64_t kMaxTagExtent = std::uint64_t{1} << 62;

inline constexpr std::array<std::string_view, kDefColumnCount> kDefColumnNames = {
    "NAME",      "ADDR", "SIZE",     "XSIGN",     "YSIGN",     "XBP",      "YBP",
    "ROWS",      "COLS", "ROW_NAME", "ROW_UNITS", "ROW_LABEL", "COL_NAME", "COL_UNITS",
    "COL_LABEL", "TYPE", "XMULT",    "YMULT",     "LEVEL"};

inline constexpr std::string_view kTypeScalar = "Scalar";
inline constexpr std::string_view kTypeTable = "Table";
inline constexpr std::string_view kTypeFunction = "Function";

// One tag read into numbers. Every field starts at zero, so an empty or unparsable cell
// reads as 0.
struct TagDef {
    std::string name;
    std::uint32_t addr = 0;
    int size = 0;
    int xsign = 0;
    int ysign = 0;
    int xbp = 0;
    int ybp = 0;
    int rows = 0;
    int cols = 0;
    std::string rowName;
    std::string rowUnits;
    std::uint32_t rowLabel = 0;
    std::string colName;
    std::string colUnits;
    std::uint32_t colLabel = 0;
    std::string type;
    float xmult = 0.0f;
    float ymult = 0.0f;
    int level = 0;
    // Names of the tags at rowLabel and colLabel (Tables only).
    std::string rowLabelName;
    std::string colLabelName;

    bool isTable() const { return type.find(kTypeTable) != std::string::npos; }
    // Bytes the tag covers from addr on: ROWS × COLS × SIZE, or kMaxTagExtent when that
    // product is larger (a damaged row), never a wrapped small number.
    std::uint64_t extent() const;
};

} // namespace calvane
