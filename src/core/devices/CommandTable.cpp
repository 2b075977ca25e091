/*
 * Holds the device command table: a grid whose row 0 carries the header names and whose later rows
 * each describe one command. command() turns a row's text into a DeviceCommand, parsing the hex
 * cells with parseHexCell and the YES/NO cells by exact match, and lastEligible and eligibleRows
 * pick rows by their command text. The editing methods keep the optional per-column widths and
 * per-row heights in step with the grid and never move or delete row 0. groupRows and cellChoices
 * serve the editor, listing rows by a column's value and the choices each cell offers.
 */
#include "devices/CommandTable.h"

#include <algorithm>
#include <charconv>
#include <numeric>

namespace calvane {

namespace {

constexpr std::array<std::string_view, 17> kHeaders = {
    "USE_DEVICE", "DEVICE",       "TYPE",       "COMMAND", "COMMAND_STG", "N",
    "USE_MMSB",   "MMSB",         "USE_MSB",    "MSB",     "USE_LSB",     "LSB",
    "NBYTES",     "BUFFER_START", "BUFFER_END", "ACK",     "NOTES"};

// The fixed lists that cellChoices offers for a cell.
const std::vector<std::string> kYesNo = {"YES", "NO"};
const std::vector<std::string> kDevices = {"ZELT1", "VARNO", "VARNO_WITH_UNKNOWN_1_BANK BIN",
                                           "VARNO_WITH_UNKNOWN_2_BANK BIN",
                                           "VARNO_WITH_UNKNOWN_4_BANK BIN"};
const std::vector<std::string> kBankLayouts = {"4 BANKS (229,376 Bytes", "4 BANKS (262,144 Bytes",
                                               "1 BANK  (57,344  Bytes", "2 BANKS (131,072 Bytes",
                                               "2 BANKS (114,688 Bytes", "1 BANK  (65,536  Bytes"};
const std::vector<std::string> kChipTypes = {"RX1/RX2 EEC-V ROM READER",
                                             "RX1/RX2 EEC-IV ROM READER",
                                             "RX1/RX3 Adapter/Chip",
                                             "AT29C256",
                                             "SST27SF512",
                                             "AM29F040",
                                             "2732A 24-PIN"};
const std::vector<std::string> kCommands = {"READ", "WRITE", "ERASE"};
const std::vector<std::string> kReadTargets = {"SAVE_TO_EDITOR", "SAVE_TO_DISK"};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Keeps a per-column (per-row) size list in step with the grid; an empty list means the sizes
// are not known and stays empty.
void insertSize(std::vector<int>& sizes, int at) {
    // Example: widths {20, 30} with a column inserted at 2 copy the last entry, giving {20, 30,
    // 30}; inserted at 0 the new entry copies 20.
    if (sizes.empty())
        return;
    at = std::clamp(at, 0, static_cast<int>(sizes.size()));
    const int neighbour = sizes[static_cast<std::size_t>(std::min<int>(at, sizes.size() - 1))];
    sizes.insert(sizes.begin() + at, neighbour);
}

void eraseSizes(std::vector<int>& sizes, int first, int last) {
    // The range is cut at the list's end, so a list shorter than the grid is not overrun.
    const int end = std::min<int>(last + 1, static_cast<int>(sizes.size()));
    if (first < end)
        sizes.erase(sizes.begin() + first, sizes.begin() + end);
}

} // namespace

const std::array<std::string_view, 17>& commandHeaders() {
    return kHeaders;
}

std::optional<std::uint32_t> parseHexCell(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    // The prefix is stripped only when something follows it, so a bare "0x" reaches from_chars,
    // which stops at the x, and the cell is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    // from_chars takes no sign for an unsigned type and refuses values past 32 bits.
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
    // A cell counts only when the whole trimmed text is hex digits: " 1F " gives 31, while "1G",
    // "-1" or an empty cell give nothing.
    if (text.empty() || error != std::errc{} || stop != end)
        return std::nullopt;
    return value;
}

std::optional<std::uint32_t> DeviceCommand::startAddress() const {
    const auto part = [](bool used, const std::optional<std::uint32_t>& value,
                         std::uint64_t weight) -> std::optional<std::uint64_t> {
        // An unused byte adds 0 whatever its cell holds; a used byte with an unreadable cell makes
        // the whole address unknown.
        if (!used)
            return 0;
        if (!value)
            return std::nullopt;
        // The product is taken in 64 bits, so a large value times 0x10000 cannot wrap before the
        // range check below.
        return *value * weight;
    };
    const auto high = part(useMmsb, mmsb, 0x10000);
    const auto middle = part(useMsb, msb, 0x100);
    const auto low = part(useLsb, lsb, 1);
    if (!high || !middle || !low)
        return std::nullopt;
    // Example: MMSB 1 and MSB 23 used, LSB unused: 0x10000 + 0x2300 + 0 = 0x12300.
    const std::uint64_t sum = *high + *middle + *low;
    if (sum > 0xFFFFFFFFu)
        return std::nullopt;
    return static_cast<std::uint32_t>(sum);
}

std::optional<std::uint8_t> DeviceCommand::nByte() const {
    const std::optional<std::uint32_t> value = parseHexCell(n);
    if (!value)
        return std::nullopt;
    // Only the low byte is kept: "1FF" gives 0xFF.
    return static_cast<std::uint8_t>(*value & 0xFF);
}

// ---------------------------------------------------------------------------------------

CommandTable::CommandTable() : m_grid(1, kCommandTableColumns, 1, 0) {
    for (int c = 0; c < kCommandTableColumns; ++c)
        m_grid.setCell(0, c, std::string(kHeaders[static_cast<std::size_t>(c)]));
}

DeviceCommand CommandTable::command(int row) const {
    const auto text = [&](int column) { return m_grid.cell(row, column); };
    DeviceCommand c;
    c.row = row;
    c.useDevice = text(kUseDeviceCol);
    c.device = text(kDeviceCol);
    c.type = text(kTypeCol);
    c.command = text(kCommandCol);
    c.commandStg = text(kCommandStgCol);
    c.n = text(kNCol);
    // Only the exact text "YES" sets a flag; "yes" or an empty cell reads as not used.
    c.useMmsb = text(kUseMmsbCol) == "YES";
    c.useMsb = text(kUseMsbCol) == "YES";
    c.useLsb = text(kUseLsbCol) == "YES";
    c.mmsb = parseHexCell(text(kMmsbCol));
    c.msb = parseHexCell(text(kMsbCol));
    c.lsb = parseHexCell(text(kLsbCol));
    c.nBytes = parseHexCell(text(kNBytesCol));
    c.bufferStart = parseHexCell(text(kBufferStartCol));
    c.bufferEnd = parseHexCell(text(kBufferEndCol));
    c.ack = text(kAckCol);
    c.notes = text(kNotesCol);
    return c;
}

std::optional<DeviceCommand> CommandTable::lastEligible(std::string_view command) const {
    // Scans upward so the last matching row in the table wins; the command text must match
    // exactly.
    for (int row = m_grid.rowCount() - 1; row >= 1; --row) {
        DeviceCommand c = this->command(row);
        if (c.eligible() && c.command == command)
            return c;
    }
    return std::nullopt;
}

std::vector<DeviceCommand> CommandTable::eligibleRows(std::string_view command) const {
    std::vector<DeviceCommand> rows;
    // Rows come back in table order, top first.
    for (int row = 1; row < m_grid.rowCount(); ++row) {
        DeviceCommand c = this->command(row);
        if (c.eligible() && c.command == command)
            rows.push_back(std::move(c));
    }
    return rows;
}

bool CommandTable::greyRow(int row) const {
    // The header row is fixed and drawn as a header, never as a disabled command.
    return row >= 1 && row < m_grid.rowCount() && m_grid.cell(row, kUseDeviceCol) != "YES";
}

void CommandTable::insertColumn(int before) {
    before = std::clamp(before, 0, m_grid.colCount());
    m_grid.insertCol(before);
    insertSize(m_columnWidths, before);
}

void CommandTable::deleteColumns(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, m_grid.colCount() - 1);
    // Removed from the highest index down, so each removal leaves the lower indices where they
    // were.
    for (int c = last; c >= first; --c)
        m_grid.removeCol(c);
    eraseSizes(m_columnWidths, first, last);
}

void CommandTable::insertRow(int before) {
    // Row 0 is the header: a new row always goes below it.
    before = std::clamp(before, 1, m_grid.rowCount());
    m_grid.insertRow(before);
    insertSize(m_rowHeights, before);
}

void CommandTable::deleteRows(int first, int last) {
    if (commandRowCount() == 0)
        return;
    // A single command row is cleared whatever range was asked, so the table always keeps one row
    // below the header; its height entry stays.
    if (commandRowCount() == 1) {
        m_grid.setRow(1, {});
        return;
    }
    first = std::max(first, 1);
    last = std::min(last, m_grid.rowCount() - 1);
    if (first > last)
        return;
    m_grid.removeRows(first, last - first + 1);
    eraseSizes(m_rowHeights, first, last);
}

void CommandTable::sortRows(int column, bool ascending) {
    const int count = commandRowCount();
    if (count < 2)
        return;
    std::vector<int> order(static_cast<std::size_t>(count));
    // Sorting the indexes 1..count rather than the rows leaves the header out and lets each height
    // follow its row.
    std::iota(order.begin(), order.end(), 1);
    // stable_sort keeps rows with equal cells in their former order; cells compare byte by byte,
    // so "B" sorts before "a".
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const std::string& x = m_grid.cell(a, column);
        const std::string& y = m_grid.cell(b, column);
        return ascending ? x < y : y < x;
    });
    // Rows are copied out in the new order before any is written back, since writing them in place
    // would overwrite rows not yet copied.
    std::vector<TextGrid::Row> rows;
    std::vector<int> heights;
    for (int from : order) {
        rows.push_back(m_grid.row(from));
        if (static_cast<std::size_t>(from) < m_rowHeights.size())
            heights.push_back(m_rowHeights[static_cast<std::size_t>(from)]);
    }
    // Heights are written back only when every moved row had one; otherwise they stay as they
    // were. Index 0 of the heights is the header's and is never moved.
    for (int k = 0; k < count; ++k)
        m_grid.setRow(k + 1, std::move(rows[static_cast<std::size_t>(k)]));
    // Each row keeps its own height when every row has one.
    if (heights.size() == static_cast<std::size_t>(count))
        std::copy(heights.begin(), heights.end(), m_rowHeights.begin() + 1);
}

std::vector<CommandGroup> groupRows(const CommandTable& table, int column) {
    std::vector<CommandGroup> groups;
    const TextGrid& grid = table.grid();
    for (int row = 1; row < grid.rowCount(); ++row) {
        const std::string& value = grid.cell(row, column);
        // Groups keep the order in which each value first appears; an empty cell forms a group
        // like any other value.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const CommandGroup& g) { return g.value == value; });
        if (group == groups.end()) {
            groups.push_back({value, {}});
            group = groups.end() - 1;
        }
        group->rows.push_back(row);
    }
    return groups;
}

std::vector<std::string> cellChoices(const CommandTable& table, int row, int column) {
    if (row < 1)
        return {};
    const TextGrid& grid = table.grid();
    switch (column) {
    case kUseDeviceCol:
    case kUseMmsbCol:
    case kUseMsbCol:
    case kUseLsbCol:
        return kYesNo;
    case kDeviceCol:
        return kDevices;
    case kTypeCol:
        // Only the exact device "VARNO" gets the bank layouts; every other device, the VARNO_WITH_
        // ones included, gets the chip types.
        return grid.cell(row, kDeviceCol) == "VARNO" ? kBankLayouts : kChipTypes;
    case kCommandCol:
        return kCommands;
    case kAckCol:
        // Only a READ row offers targets for ACK; for other commands the cell has no list.
        if (grid.cell(row, kCommandCol) == "READ")
            return kReadTargets;
        return {};
    default:
        return {};
    }
}

} // namespace calvane
