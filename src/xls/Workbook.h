#pragma once

#include "util/FileIO.h"
#include "util/Status.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace calvane::xls {

// One worksheet as the program uses it: cell texts (UTF-8) over the sheet's used size,
// every row as wide as the widest, and the sizes kept with them.
struct Sheet {
    std::string name;
    std::vector<std::vector<std::string>> cells;
    // Pixels per column and per row; shorter than the sheet (or empty) means default sizes
    // for the rest.
    std::vector<int> columnWidths;
    std::vector<int> rowHeights;

    int rowCount() const { return static_cast<int>(cells.size()); }
    int colCount() const { return cells.empty() ? 0 : static_cast<int>(cells.front().size()); }
};

struct Workbook {
    std::vector<Sheet> sheets;
};

// Reads every sheet of an Excel 97-2003 workbook. Numbers come back as the text a
// spreadsheet shows for them ("12", "0.5"); formulas as their cached value. A damaged file
// gives a failure naming the file and the defect, never a crash.
Result<Workbook> readWorkbook(const std::filesystem::path& file);

// The same over a file's bytes (for readers that hold the bytes, and fuzzing); `name` names
// the file in messages. Memory stays within a small multiple of the input: the sheets' used
// rectangles together may hold at most one cell per byte of the workbook (65,536 cells in a
// small one), and counts are checked against the bytes left before anything is allocated.
Result<Workbook> readWorkbookBytes(std::span<const std::uint8_t> bytes, const std::string& name);

// The bytes writeWorkbook writes: an OLE2 compound file holding the stream "Workbook".
Result<Bytes> workbookBytes(const Workbook& book);

// Writes a BIFF8 workbook, replacing any file of that name; the first sheet is selected.
Status writeWorkbook(const std::filesystem::path& file, const Workbook& book);

// Puts one sheet into a workbook file: the sheet of the same name (compared without regard
// to case) is emptied and filled, or, without one, the sheet is inserted before the first
// sheet. Everything else keeps its records as they were: other sheets' numbers, booleans,
// dates with their formats and formulas stay what they are. A missing file becomes a workbook
// of that one sheet; a file the reader refuses is left alone.
Status putSheet(const std::filesystem::path& file, const Sheet& sheet);

} // namespace calvane::xls
