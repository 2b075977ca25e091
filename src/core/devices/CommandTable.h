#pragma once

#include "grid/TextGrid.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace calvane {

// The columns of the programmer command table, in file order.
enum CommandColumn : int {
    kUseDeviceCol = 0,
    kDeviceCol,
    kTypeCol,
    kCommandCol,
    kCommandStgCol,
    kNCol,
    kUseMmsbCol,
    kMmsbCol,
    kUseMsbCol,
    kMsbCol,
    kUseLsbCol,
    kLsbCol,
    kNBytesCol,
    kBufferStartCol,
    kBufferEndCol,
    kAckCol,
    kNotesCol,
};

// A new table has the first 16 columns (USE_DEVICE to ACK); NOTES appears once a file that
// holds it is loaded.
inline constexpr int kCommandTableColumns = 16;
// Header texts of all 17 columns, NOTES last.
const std::array<std::string_view, 17>& commandHeaders();

// The cell comment of every USE_DEVICE cell.
inline constexpr const char* kUseDeviceComment = "Use this field";

// A hexadecimal cell: digits in either case, a leading "0x" (or "0X") accepted, surrounding
// blanks ignored. Nothing for an empty cell, any other character, or a value past 32 bits.
std::optional<std::uint32_t> parseHexCell(std::string_view text);

// One command row as the operations read it (row ≥ 1 of the grid). Text comparisons are
// exact and case-sensitive over the whole cell.
struct DeviceCommand {
    int row = 0;
    std::string useDevice, device, type, command, commandStg, n;
    bool useMmsb = false, useMsb = false, useLsb = false;
    std::optional<std::uint32_t> mmsb, msb, lsb, nBytes, bufferStart, bufferEnd;
    std::string ack, notes;

    bool eligible() const { return useDevice == "YES"; }
    // MMSB × 0x10000 + MSB × 0x100 + LSB, an unused byte counting 0; nothing when a used
    // byte holds no valid number.
    std::optional<std::uint32_t> startAddress() const;
    // The byte after COMMAND_STG in READ and WRITE frames: the low 8 bits of N read as
    // hexadecimal; nothing when N is not a hexadecimal number.
    std::optional<std::uint8_t> nByte() const;
    // The number of address bytes a READ or WRITE frame carries (0 to 3).
    int addressBytes() const { return int(useMmsb) + int(useMsb) + int(useLsb); }
    bool savesToEditor() const { return ack == "SAVE_TO_EDITOR"; }
};

// The programmer command table: a text grid whose row 0 is the header (fixed) and whose
// command rows start at row 1, plus the column widths and row heights kept in its file
// (pixels; empty when not known).
class CommandTable {
public:
    // The header row only, 16 columns.
    CommandTable();

    TextGrid& grid() { return m_grid; }
    const TextGrid& grid() const { return m_grid; }
    std::vector<int>& columnWidths() { return m_columnWidths; }
    const std::vector<int>& columnWidths() const { return m_columnWidths; }
    std::vector<int>& rowHeights() { return m_rowHeights; }
    const std::vector<int>& rowHeights() const { return m_rowHeights; }

    int commandRowCount() const { return m_grid.rowCount() - 1; }
    DeviceCommand command(int row) const;

    // READ and ERASE use the last eligible row of their command; nothing when there is none.
    std::optional<DeviceCommand> lastEligible(std::string_view command) const;
    // WRITE runs every eligible row of its command, top to bottom.
    std::vector<DeviceCommand> eligibleRows(std::string_view command) const;

    // Rows whose USE_DEVICE is not "YES" are drawn with a grey font.
    bool greyRow(int row) const;

    // The editing commands of the table window; selections are in grid coordinates.
    void insertColumn(int before);
    void deleteColumns(int first, int last);
    void insertRow(int before);
    // Removes command rows first..last (row 0 is never removed); a table with a single
    // command row has that row cleared instead, one with none is left alone.
    void deleteRows(int first, int last);
    // Sorts the command rows by the texts of one column (stable).
    void sortRows(int column, bool ascending);

private:
    TextGrid m_grid;
    std::vector<int> m_columnWidths;
    std::vector<int> m_rowHeights;
};

// The rows of "Group By Column": each distinct text of the column, in order of first
// appearance, with the command rows that hold it.
struct CommandGroup {
    std::string value;
    std::vector<int> rows;
};
std::vector<CommandGroup> groupRows(const CommandTable& table, int column);

// The drop-down list of a cell's editor when editing starts; empty means a plain text
// editor (always so for the header row).
std::vector<std::string> cellChoices(const CommandTable& table, int row, int column);

} // namespace calvane
