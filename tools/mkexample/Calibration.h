#pragma once

#include "BankBuilder.h"
#include "defs/DefFile.h"
#include "util/Status.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace calvane::examples {

// The eight calibration pointer words (CPU addresses) for REG_F0, REG_F2, ... REG_FE.
using CalPointers = std::array<std::uint16_t, 8>;

// Which pointer's area a tag is placed in, by the register that addresses it.
enum class CalRegion { F0, F2, F4, F6, F8, FA, FC, FE };

// How a cell's raw integer relates to its value: value = raw / 2^bp * mult.
struct Scaling {
    int bp = 0;
    double mult = 1.0;
    bool isSigned = false;
};

// A name and its units, for one axis or for the values.
struct Quantity {
    std::string name;
    std::string units;
};

struct ScalarSpec {
    std::string name;
    CalRegion region;
    int size;
    Scaling scaling;
    Quantity quantity;
    double value;
    int level;
};

// Points are stored in the given order (by convention highest input first).
struct FunctionSpec {
    std::string name;
    CalRegion region;
    int size;
    Scaling x;
    Scaling y;
    Quantity input;
    Quantity output;
    std::vector<std::pair<double, double>> points;
    int level;
};

// Rows are labelled by the y_ normalizer, columns by the x_ normalizer.
struct TableSpec {
    std::string name;
    CalRegion region;
    int size;
    Scaling scaling;
    std::string rowName;    // what the rows stand for
    std::string valueUnits; // kept in ROW_UNITS, which the editor shows under the grid
    Quantity columnAxis;
    std::uint32_t xNormalizer; // image offsets
    std::uint32_t yNormalizer;
    int rows;
    int cols;
    std::vector<double> values; // row by row
    int level;
};

// A tag as written: where it is in the normalised image and its raw bytes.
struct WrittenTag {
    std::string name;
    std::uint32_t imageOffset;
    Bytes raw;
};

// Places tags in one bank's calibration area, encodes their values and collects the
// definition rows that describe them. Errors are our own mistakes (a value that does not
// fit its cell, an area that overflows); the first one is kept and stops further writes.
class CalibrationWriter {
public:
    // slotOffset: image offset of CPU 0x2000 of this bank after normalising. calEnd: CPU
    // address where the area of the last pointer ends.
    CalibrationWriter(BankBuilder& bank, std::uint32_t slotOffset, const CalPointers& pointers,
                      std::uint32_t calEnd);

    // Each returns the tag's image offset (0 after an error).
    std::uint32_t addScalar(const ScalarSpec& params);
    std::uint32_t addFunction(const FunctionSpec& params);
    std::uint32_t addTable(const TableSpec& params);

    const Status& status() const { return m_status; }
    const std::vector<WrittenTag>& written() const { return m_written; }
    DefFile definition() const;

private:
    using Row = std::array<std::string, kDefColumnCount>;
    // Every column but NAME and ADDR, which commit() fills in.
    struct RowText {
        std::string size{}, xsign{}, ysign{}, xbp{}, ybp{}, rows{}, cols{}, rowName{}, rowUnits{},
            rowLabel{}, colName{}, colUnits{}, colLabel{}, type{}, xmult{}, ymult{}, level{};
    };

    std::uint32_t allocate(const std::string& name, CalRegion region, std::uint32_t bytes,
                           int size);
    bool encode(const std::string& name, double value, const Scaling& scaling, int size,
                Bytes& out);
    std::uint32_t commit(const std::string& name, std::uint32_t cpu, Bytes raw, RowText text);
    void fail(std::string message);
    std::uint32_t imageOffset(std::uint32_t cpu) const;

    BankBuilder& m_bank;
    std::uint32_t m_slotOffset;
    std::array<std::uint32_t, 8> m_regionEnd;
    std::array<std::uint32_t, 8> m_next;
    Status m_status = Status::success();
    std::vector<WrittenTag> m_written;
    std::vector<Row> m_rows;
};

} // namespace calvane::examples
