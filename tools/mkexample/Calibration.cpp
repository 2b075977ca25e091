/*
 * Encodes calibration values into a bank and records where they went. The calibration area is
 * split into eight regions, one per pointer, each handed out by a bump allocator. An add call
 * encodes every value, then allocates, then commit() writes the bytes and appends a definition row
 * and a WrittenTag. After the first error, each add call returns 0 without writing. definition()
 * turns the collected rows into a DefFile.
 */
#include "Calibration.h"

#include "util/Format.h"

#include <cmath>

namespace calvane::examples {

namespace {

// The multiplier is widened to long double for formatReal; the result fills the xmult and ymult
// texts.
std::string multText(double mult) {
    return formatReal(static_cast<long double>(mult));
}

} // namespace

CalibrationWriter::CalibrationWriter(BankBuilder& bank, std::uint32_t slotOffset,
                                     const CalPointers& pointers, std::uint32_t calEnd)
    : m_bank(bank), m_slotOffset(slotOffset) {
    // Region i runs from pointer i up to pointer i + 1, the last up to calEnd; e.g. 0x8C00 and
    // 0x8E5A give region 0 the bytes 0x8C00..0x8E59. Pointers must rise strictly, or the status
    // fails before any tag is added.
    for (std::size_t i = 0; i < pointers.size(); ++i) {
        m_next[i] = pointers[i];
        m_regionEnd[i] = i + 1 < pointers.size() ? pointers[i + 1] : calEnd;
        if (m_regionEnd[i] <= m_next[i])
            fail(strprintf("calibration pointer %zu (%04X) is not below the next one", i,
                           pointers[i]));
    }
}

void CalibrationWriter::fail(std::string message) {
    // Later failures are dropped, so the status names the first cause.
    if (m_status.ok())
        m_status = Status::failure(std::move(message));
}

std::uint32_t CalibrationWriter::imageOffset(std::uint32_t cpu) const {
    // E.g. slot 0xE000 puts CPU 0x2A00 at image offset 0xEA00, and slot 0 puts 0x8C00 at 0x6C00.
    return m_slotOffset + (cpu - kBankBase);
}

std::uint32_t CalibrationWriter::allocate(const std::string& name, CalRegion region,
                                          std::uint32_t bytes, int size) {
    const auto r = static_cast<std::size_t>(region);
    std::uint32_t at = m_next[r];
    // E.g. for a word cell, next 0x8C03 becomes 0x8C04, and 4 bytes leave next at 0x8C08; the
    // skipped byte keeps its filler, and the end test uses the aligned address.
    if (size == 2 && (at & 1u))
        ++at; // words sit on even addresses
    if (at + bytes > m_regionEnd[r]) {
        fail(strprintf("%s: %u bytes do not fit in the area of pointer %zu", name.c_str(), bytes,
                       r));
        return 0;
    }
    m_next[r] = at + bytes;
    return at;
}

bool CalibrationWriter::encode(const std::string& name, double value, const Scaling& scaling,
                               int size, Bytes& out) {
    // Inverts value = raw / 2^bp * mult and rounds to nearest: bp 1, mult 1.0 turns 38 into raw
    // 76; bp 0, mult 0.5 turns 40 into 80.
    const double scaled = value * std::ldexp(1.0, scaling.bp) / scaling.mult;
    const long long raw = std::llround(scaled);
    // Any size but 1 means 16 bits. A signed byte takes -128..127, so 42 with bp 2 (raw 168) needs
    // a signed word.
    const int bits = size == 1 ? 8 : 16;
    const long long lo = scaling.isSigned ? -(1LL << (bits - 1)) : 0;
    const long long hi = scaling.isSigned ? (1LL << (bits - 1)) - 1 : (1LL << bits) - 1;
    if (raw < lo || raw > hi) {
        fail(strprintf("%s: value %g does not fit its %d-byte cell", name.c_str(), value, size));
        return false;
    }
    // The mask keeps negative raws as two's complement, e.g. -5 becomes 0xFFFB, of which a
    // one-byte cell stores only FB; words go out low byte first.
    const auto bitsValue = static_cast<std::uint16_t>(raw & 0xFFFF);
    out.push_back(static_cast<std::uint8_t>(bitsValue & 0xFF));
    if (size == 2)
        out.push_back(static_cast<std::uint8_t>(bitsValue >> 8));
    return true;
}

std::uint32_t CalibrationWriter::commit(const std::string& name, std::uint32_t cpu, Bytes raw,
                                        RowText t) {
    m_bank.putBytes(cpu, raw);
    // Tags are recorded by their offset in the normalised image, not by CPU address.
    const std::uint32_t offset = imageOffset(cpu);
    // definition() copies element c into column c, so the position of each field here decides its
    // column.
    m_rows.push_back(Row{name, hexAddr(offset), std::move(t.size), std::move(t.xsign),
                         std::move(t.ysign), std::move(t.xbp), std::move(t.ybp), std::move(t.rows),
                         std::move(t.cols), std::move(t.rowName), std::move(t.rowUnits),
                         std::move(t.rowLabel), std::move(t.colName), std::move(t.colUnits),
                         std::move(t.colLabel), std::move(t.type), std::move(t.xmult),
                         std::move(t.ymult), std::move(t.level)});
    m_written.push_back({name, offset, std::move(raw)});
    return offset;
}

std::uint32_t CalibrationWriter::addScalar(const ScalarSpec& params) {
    if (!m_status.ok())
        return 0;
    Bytes raw;
    // Encoding comes before allocation, so a value that does not fit leaves its region's next
    // address unchanged.
    if (!encode(params.name, params.value, params.scaling, params.size, raw))
        return 0;
    const std::uint32_t cpu =
        allocate(params.name, params.region, static_cast<std::uint32_t>(raw.size()), params.size);
    // allocate() reports overflow only through m_status, and its 0 is no address, so the status is
    // checked instead.
    if (!m_status.ok())
        return 0;
    return commit(params.name, cpu, std::move(raw),
                  {.size = std::to_string(params.size),
                   .xsign = params.scaling.isSigned ? "1" : "0",
                   .ysign = "0",
                   .xbp = std::to_string(params.scaling.bp),
                   .ybp = "0",
                   .rows = "1",
                   .cols = "1",
                   .rowName = params.quantity.name,
                   .rowUnits = params.quantity.units,
                   .type = std::string(kTypeScalar),
                   .xmult = multText(params.scaling.mult),
                   .ymult = "1",
                   .level = std::to_string(params.level)});
}

std::uint32_t CalibrationWriter::addFunction(const FunctionSpec& params) {
    if (!m_status.ok())
        return 0;
    Bytes raw;
    // Each point adds its x then its y, each with its own scaling; with size 2 a point takes 4
    // bytes. With no points, a zero-byte tag is still placed.
    for (const auto& [x, y] : params.points)
        if (!encode(params.name, x, params.x, params.size, raw) ||
            !encode(params.name, y, params.y, params.size, raw))
            return 0;
    const std::uint32_t cpu =
        allocate(params.name, params.region, static_cast<std::uint32_t>(raw.size()), params.size);
    if (!m_status.ok())
        return 0;
    return commit(params.name, cpu, std::move(raw),
                  {.size = std::to_string(params.size),
                   .xsign = params.x.isSigned ? "1" : "0",
                   .ysign = params.y.isSigned ? "1" : "0",
                   .xbp = std::to_string(params.x.bp),
                   .ybp = std::to_string(params.y.bp),
                   .rows = std::to_string(params.points.size()),
                   .cols = "2",
                   .rowName = params.input.name,
                   .rowUnits = params.input.units,
                   .colName = params.output.name,
                   .colUnits = params.output.units,
                   .type = std::string(kTypeFunction),
                   .xmult = multText(params.x.mult),
                   .ymult = multText(params.y.mult),
                   .level = std::to_string(params.level)});
}

std::uint32_t CalibrationWriter::addTable(const TableSpec& params) {
    if (!m_status.ok())
        return 0;
    // E.g. 3 rows by 4 columns need exactly 12 values.
    if (params.values.size() != static_cast<std::size_t>(params.rows * params.cols)) {
        fail(params.name + ": the values do not fill the table");
        return 0;
    }
    Bytes raw;
    for (double v : params.values)
        if (!encode(params.name, v, params.scaling, params.size, raw))
            return 0;
    const std::uint32_t cpu =
        allocate(params.name, params.region, static_cast<std::uint32_t>(raw.size()), params.size);
    if (!m_status.ok())
        return 0;
    return commit(params.name, cpu, std::move(raw),
                  {.size = std::to_string(params.size),
                   .xsign = params.scaling.isSigned ? "1" : "0",
                   .ysign = "0",
                   .xbp = std::to_string(params.scaling.bp),
                   .ybp = "0",
                   .rows = std::to_string(params.rows),
                   .cols = std::to_string(params.cols),
                   .rowName = params.rowName,
                   .rowUnits = params.valueUnits,
                   .rowLabel = hexAddr(params.xNormalizer),
                   .colName = params.columnAxis.name,
                   .colUnits = params.columnAxis.units,
                   .colLabel = hexAddr(params.yNormalizer),
                   .type = std::string(kTypeTable),
                   .xmult = multText(params.scaling.mult),
                   .ymult = "1",
                   .level = std::to_string(params.level)});
}

DefFile CalibrationWriter::definition() const {
    DefFile def;
    // Row 0 is the header, so tag i goes to row i + 1.
    def.cells().resize(static_cast<int>(m_rows.size()) + 1, kDefColumnCount);
    def.setHeaderRow();
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        for (int c = 0; c < kDefColumnCount; ++c)
            def.cells().setCell(static_cast<int>(i) + 1, c, m_rows[i][static_cast<std::size_t>(c)]);
    // Runs once, after every cell has been set.
    def.rebuildIndexes();
    return def;
}

} // namespace calvane::examples
