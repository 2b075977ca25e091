/*
 * Builds the fixed definition and image the code-analysis fuzz targets read against.
 * analysisDefinition turns each kTags entry into one grid row. listingImage builds its bytes on
 * the first call and returns the same static object afterwards.
 */
#include "AnalysisFixture.h"

#include <array>
#include <string>
#include <vector>

namespace calvane::fuzz {

namespace {

// Every field is cell text, so damaged or oversized values reach the grid unparsed.
struct Tag {
    const char* name;
    const char* addr;
    const char* size;
    const char* xbp;
    const char* rows;
    const char* cols;
    const char* type;
    const char* xmult;
};

// Image offsets, as the listings name them (CPU address − 0x2000, or the EEC-V slot offset).
constexpr std::array<Tag, 13> kTags = {{
    {"fuel_base_table", "6FE6", "1", "0", "8", "8", "Table", "1"},
    {"shadow_of_fuel_base", "6FE6", "1", "0", "1", "1", "Scalar", "1"},
    {"rev_limiter_rpm", "6D20", "2", "0", "1", "1", "Scalar", "1"},
    {"idle_rpm_offset", "0A10", "2", "10", "1", "1", "Scalar", "0.7"},
    {"rpm_limit", "6C10", "1", "0", "1", "1", "Scalar", "32"},
    {"maf_function", "6C22", "2", "0", "4", "2", "Function", "96MAF"},
    {"past_the_image", "7000", "2", "0", "1", "1", "Scalar", "1"},
    {"eecv_flag", "E234", "1", "0", "1", "1", "Scalar", "1"},
    {"MAF_Transfer_Function", "DFA0", "2", "0", "30", "2", "Function", "1"},
    {"blank_address", "", "1", "0", "1", "1", "Scalar", "1"},
    {"damaged_address", "zz12", "2", "0", "1", "1", "Scalar", "1"},
    {"padded_address", "  1F  ", "1", "0", "1", "1", "Scalar", "1"},
    {"huge_address", "FFFFFFFFF", "4", "31", "2147483647", "2147483647", "Table", "1E30"},
}};

constexpr std::array<std::uint16_t, 8> kEecivPointers = {0x8C00, 0x8BF0, 0x8FD6, 0x93A8,
                                                         0x9430, 0x97A8, 0x9A7E, 0x9FF0};

} // namespace

DefFile analysisDefinition() {
    DefFile def;
    // Starts with one row before the tag rows; each appended row has 19 cells, with fixed text
    // between the tag's own fields.
    def.cells().resize(1, kDefColumnCount);
    for (const Tag& t : kTags)
        def.cells().appendRow({t.name, t.addr, t.size, "0", "0", t.xbp, "0", t.rows, t.cols, "rpm",
                               "RPM", "", "load", "%", "", t.type, t.xmult, "1", "1"});
    // Run after every row is appended, so the indexes cover all tags.
    def.rebuildIndexes();
    return def;
}

const Bytes& listingImage() {
    static const Bytes image = [] {
        Bytes bytes(0x6C23, 0x00);
        for (std::size_t k = 0; k < kEecivPointers.size(); ++k) {
            // Low byte first from 0x22 + 2k: k 0 writes 0x00 at 0x22 and 0x8C at 0x23, and k 7
            // ends at 0x31.
            bytes[0x22 + 2 * k] = static_cast<std::uint8_t>(kEecivPointers[k]);
            bytes[0x23 + 2 * k] = static_cast<std::uint8_t>(kEecivPointers[k] >> 8);
        }
        // In that byte order the word at 0x0A10 reads 0x0800; 0x6C22 is the image's last byte.
        bytes[0x0A10] = 0x00;
        bytes[0x0A11] = 0x08;
        bytes[0x6C10] = 200;
        bytes[0x6C22] = 0x01;
        return bytes;
    }();
    return image;
}

} // namespace calvane::fuzz
