#pragma once

// The Unicode strings of BIFF8 records: a character count, a flag byte (bit 0: two bytes a
// character; bit 2: extended data follows; bit 3: formatting runs follow), the optional run
// count and extended length, the characters, then the runs and the extended data.

#include "BiffRecordReader.h"
#include "util/Status.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace calvane::xls {

// A string whose flag byte is at `flagsAt` of one record and whose count is `count`: its
// text, or nothing when it does not fit in the record or its flags are not a string's.
std::optional<std::string> recordString(const BiffRecord& record, std::size_t flagsAt,
                                        std::size_t count);

// Checks the shared string table (the SST record's data and its CONTINUE records' data) and
// returns its number of distinct strings. The count is refused before anything else when
// the bytes cannot hold that many strings (each takes at least three), and every string
// must fit, its characters continuing into the following record (and no further) only behind
// a new flag byte, its formatting data in the record where its characters end.
Result<std::uint32_t> checkSharedStrings(const std::vector<std::span<const std::uint8_t>>& parts);
// The same check, giving where each string starts: the part and the offset in its data.
Result<std::vector<std::pair<std::size_t, std::size_t>>>
sharedStringStarts(const std::vector<std::span<const std::uint8_t>>& parts);

} // namespace calvane::xls
