#pragma once

// Record numbers and limits of BIFF8, the record format inside an Excel 97-2003 workbook's
// "Workbook" stream.

#include <cstddef>
#include <cstdint>

namespace calvane::xls::biff {

enum Record : std::uint16_t {
    kFormula = 0x0006,
    kEof = 0x000A,
    kFilePass = 0x002F,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kExtSst = 0x00FF,
    kLabelSst = 0x00FD,
    kLabel = 0x0204,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRow = 0x0208,
    kBof = 0x0809,
    kDefaultRowHeight = 0x0225,
    kWindow2 = 0x023E,
    kRk = 0x027E,
    kStyle = 0x0293,
    kFormat = 0x041E,
};

// Data bytes one record may carry; longer data continues in CONTINUE records.
inline constexpr std::size_t kMaxRecordData = 8224;
inline constexpr std::uint16_t kBiff8Version = 0x0600;
inline constexpr std::uint16_t kBofGlobals = 0x0005;
inline constexpr std::uint16_t kBofWorksheet = 0x0010;
// The grid of a BIFF8 sheet.
inline constexpr std::uint32_t kMaxRows = 65536;
inline constexpr std::uint32_t kMaxColumns = 256;
// A cell text, in UTF-16 code units. The format allows 32,767, but FreeXL continues a shared
// string over one record boundary at most, which holds about 8,200.
inline constexpr std::size_t kMaxTextUnits = 8192;
inline constexpr std::size_t kMaxSheetNameUnits = 31;
// The cell format every written cell uses: the first cell XF after the 15 style XFs.
inline constexpr std::uint16_t kCellXf = 15;

} // namespace calvane::xls::biff
