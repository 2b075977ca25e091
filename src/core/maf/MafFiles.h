#pragma once

#include "defs/DefFile.h"
#include "maf/MafOffset.h"
#include "maf/MafTable.h"
#include "util/FileIO.h"
#include "util/Status.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace calvane::maf {

// What a path holds by its extension, lower-cased: a bin (".bin", ".pbf"), the tuner text
// (".eec"), a MAF calculator export (".txt"), a ".maf" file.
enum class MafFileKind { Bin, Eec, Txt, Maf, Unknown };
MafFileKind fileKindOf(const std::filesystem::path& path);

// A (volts, kg/hr) row as a text format gives it.
struct MafPoint {
    double volts = 0.0;
    double flow = 0.0;
};

// ".MAF": n pairs of little-endian words, x = volts × 4096 (0xFFFF above 5.2 volts),
// y = kg/hr × 3.1496427, truncated; no header.
Bytes mafFileBytes(const MafTable& table);
// length / 4 rows (row numbers, "%5.4f"), default scales. Refused for more than 501 pairs.
Status readMafBytes(MafTable& table, std::span<const std::uint8_t> bytes);

// What a text format's field that is no number becomes. The editor reads it as 0, as a C
// scan does; a conversion on the command line refuses the file instead, naming the row, so
// no table of made-up flows is written. Refuse also turns away NaN and infinities.
enum class FieldCheck { ReadAsZero, Refuse };

// ".EEC": "MAF_FUNCTION  #", then "( %6.4f , %6.4f )" groups three to a line.
std::string eecText(const MafTable& table);
// From the first line naming MAF_FUNCTION, one row per "(" up to the next "#": "( volts ,
// flow )", a flow of exactly 0 read as 0.000001; default scales. Refused without a
// MAF_FUNCTION line or with more than 501 groups; with Refuse, also a group that is not
// "( volts , flow )" of two finite numbers.
Result<std::vector<MafPoint>> parseEecText(std::string_view text,
                                           FieldCheck check = FieldCheck::ReadAsZero);
Status readEecText(MafTable& table, std::string_view text,
                   FieldCheck check = FieldCheck::ReadAsZero);

// A MAF calculator's ".txt" export (a line with "Volts" and "APROX"; 7 columns for the STP,
// 96GT and 96Cob layouts, else 5), at most 100 rows; default scales; sorted. Refused
// without the header line or without data; with Refuse, also a first row without its two
// numbers, a row that breaks off after its first number, and NaN or infinities.
// The file's rows in its order (the table sorts them).
Result<std::vector<MafPoint>> parseCalculatorText(std::string_view text,
                                                  FieldCheck check = FieldCheck::ReadAsZero);
Status readCalculatorText(MafTable& table, std::string_view text,
                          FieldCheck check = FieldCheck::ReadAsZero);

// Open by extension: a bin through its definition's scales at the offset the address box or
// the signature table gives, ".eec", ".txt", ".maf". The y range is recomputed.
Status openMafPath(MafTable& table, const std::filesystem::path& path, const DefFile& def,
                   AddressBox& box, FieldCheck check = FieldCheck::ReadAsZero);

Status writeMafFile(const std::filesystem::path& path, const MafTable& table);
Status writeEecFile(const std::filesystem::path& path, const MafTable& table);
Status writeFormulaFile(const std::filesystem::path& path, const std::string& formula);

// Save As: the path with the extension (".maf" or ".eec") appended unless the path contains
// it in any case.
std::filesystem::path withExtensionUnlessContained(const std::filesystem::path& path,
                                                   std::string_view extension);

} // namespace calvane::maf
