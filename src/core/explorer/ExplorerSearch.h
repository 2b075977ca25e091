#pragma once

// The explorer's searches. Each returns the texts for the `address` list (in list order) and,
// where the window writes one, the text of "lap.txt". A position is only examined when the
// element or block read there lies wholly inside the image.

#include "explorer/ExplorerFields.h"

#include <string>
#include <vector>

namespace calvane::explorer {

inline constexpr const char* kLapFileName = "lap.txt";

struct SearchResult {
    std::vector<std::string> addresses;
    std::string lapText; // empty for the searches that write no "lap.txt"
};

// LOCATE: sets `rows` to "1500" and lists every even position holding the type's marker
// (0xFF, 0x7F, 0xFFFF, 0x7FFF); `address` becomes the first one found (unchanged when none
// is). The window then performs LOAD.
SearchResult locate(ImageBytes image, ExplorerFields& fields);

// FIND RANGE: positions whose first value (and with 2 columns the next one) lie in the data
// ranges, within the address range. A Data Range1 of 0 to 0 takes the first non-zero value.
SearchResult findRange(ImageBytes image, const ExplorerFields& fields);

// DATA BY BP?: FIND RANGE for one value over every binary point from -15 to 30; a position is
// listed once per matching point.
SearchResult dataByBinaryPoint(ImageBytes image, const ExplorerFields& fields);

// FIND IN: the bytes of the current table (rows × cols elements at `address`) searched in
// another image; each match as six hex digits. Nothing when the table does not lie inside
// this image or is empty.
SearchResult findIn(ImageBytes image, const ExplorerFields& fields, ImageBytes other);

// FIND MAF: the last add of a word to REG_F0 into REG_46 (45 lo hi F0 46) gives the MAF
// function at word + 0xE060; `address` (five hex digits), rows 30, cols 2, both binary
// points 0 and "2 Unsigned Bytes" are set. False, with nothing changed, when there is none.
bool findMaf(ImageBytes image, ExplorerFields& fields);

// FIND SPARK: the spark tables reached through REG_F8, sorted ascending; sets rows "30",
// cols "11", xbp "1", and `address` to the first found. The window then performs LOAD.
SearchResult findSpark(ImageBytes image, ExplorerFields& fields);

// FIND FUEL: the fuel tables reached through REG_F4; sets rows "60", cols "10", xbp "7",
// multiplier "14.7", "1 Unsigned Byte" and `address` to the first found.
SearchResult findFuel(ImageBytes image, ExplorerFields& fields);

} // namespace calvane::explorer
