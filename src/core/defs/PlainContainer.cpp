#include "PlainContainer.h"

#include <cstdint>

namespace calvane {

namespace {

void putInt32(Bytes& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(u >> shift));
}

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : m_data(data) {}

    std::size_t remaining() const { return m_data.size() - m_pos; }

    bool int32(std::int32_t& value) {
        if (remaining() < 4)
            return false;
        std::uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<std::uint32_t>(m_data[m_pos + static_cast<std::size_t>(i)]) << (8 * i);
        m_pos += 4;
        value = static_cast<std::int32_t>(u);
        return true;
    }

    bool text(std::size_t length, std::string& out) {
        if (remaining() < length)
            return false;
        out.assign(reinterpret_cast<const char*>(m_data.data() + m_pos), length);
        m_pos += length;
        return true;
    }

private:
    std::span<const std::uint8_t> m_data;
    std::size_t m_pos = 0;
};

} // namespace

Bytes encodeContainer(const TextGrid& grid) {
    Bytes out;
    putInt32(out, grid.rowCount());
    putInt32(out, grid.colCount());
    if (grid.rowCount() == 0)
        return out; // no cells, however many columns
    for (int c = 0; c < grid.colCount(); ++c) {
        for (int r = 0; r < grid.rowCount(); ++r) {
            const std::string& text = grid.cell(r, c);
            putInt32(out, static_cast<std::int32_t>(text.size()));
            out.insert(out.end(), text.begin(), text.end());
        }
    }
    return out;
}

namespace {

struct Counts {
    std::int32_t rows = 0;
    std::int32_t cols = 0;
};

// Reads and checks the two counts against what the rest of the data can hold.
Result<Counts> readCounts(Reader& in, const std::string& source) {
    Counts counts;
    if (in.remaining() == 0)
        return Status::failure(source + ": empty file");
    if (!in.int32(counts.rows) || !in.int32(counts.cols))
        return Status::failure(source + ": too short to hold the row and column counts");
    if (counts.rows < 0 || counts.cols < 0)
        return Status::failure(source + ": negative row or column count");
    // Rows without columns hold no bytes at all, so no length can bound them; the program
    // never writes such a container.
    if (counts.cols == 0 && counts.rows > 0)
        return Status::failure(source + ": " + std::to_string(counts.rows) +
                               " rows but no columns");
    // Every cell takes at least its 4-byte length, so counts the data cannot hold are
    // refused here rather than by allocating for them.
    const auto cells =
        static_cast<std::uint64_t>(counts.rows) * static_cast<std::uint64_t>(counts.cols);
    if (cells > in.remaining() / 4)
        return Status::failure(source + ": the row and column counts run past the end of the file");
    return counts;
}

Result<TextGrid> readCells(Reader& in, const Counts& counts, const std::string& source) {
    TextGrid grid(counts.rows, counts.cols);
    // Columns without rows hold no cells: nothing bounds their count, so they must cost
    // nothing to read (a grid without rows stores no columns).
    if (counts.rows == 0)
        return grid;
    for (int c = 0; c < counts.cols; ++c) {
        for (int r = 0; r < counts.rows; ++r) {
            std::int32_t length = 0;
            std::string text;
            if (!in.int32(length) || length < 0 || !in.text(static_cast<std::size_t>(length), text))
                return Status::failure(source + ": a cell runs past the end of the file");
            if (length > 0)
                grid.setCell(r, c, std::move(text));
        }
    }
    return grid;
}

} // namespace

Result<TextGrid> decodeContainer(std::span<const std::uint8_t> data, const std::string& source) {
    Reader in(data);
    const Result<Counts> counts = readCounts(in, source);
    if (!counts)
        return counts.status();
    return readCells(in, *counts, source);
}

Result<TextGrid> decodeContainer(std::span<const std::uint8_t> data, const std::string& source,
                                 int columns, std::string_view kind) {
    Reader in(data);
    const Result<Counts> counts = readCounts(in, source);
    if (!counts)
        return counts.status();
    if (counts->cols != columns)
        return Status::failure(source + ": " + std::to_string(counts->cols) +
                               " columns instead of " + std::to_string(columns) + ": not a " +
                               std::string(kind));
    return readCells(in, *counts, source);
}

} // namespace calvane
