// Workbooks from strangers: every damaged file is refused with a message that names it,
// without a crash and without allocating for what its bytes do not hold.

#include "BiffRecords.h"
#include "OleContainer.h"
#include "support/XlsTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace calvane::xls {
namespace {

using test::makeSheet;
using test::put16;
using test::put32;

// 300 rows: a Workbook stream past 4,096 bytes, so it lives in the compound file's own
// sectors rather than its small-stream area.
Workbook realisticBook() {
    // A header row and 300 rows alternating NO and YES, plus a second sheet, so damage can reach
    // cells, shared strings and the sheet list.
    Sheet sheet = makeSheet("config", {{"USE_DEVICE", "DEVICE", "COMMAND"}}, {87, 192, 78});
    for (int r = 0; r < 300; ++r)
        sheet.cells.push_back({r % 2 ? "YES" : "NO", "ZELT1", "READ " + std::to_string(r)});
    return {{sheet, makeSheet("notes", {{"x"}})}};
}

// A packing failure is reported here as a test failure.
Bytes packed(const Bytes& stream) {
    Result<Bytes> file = packWorkbookStream(stream);
    EXPECT_TRUE(file.ok());
    return *file;
}

// The stream with one change, packed into a sound compound file.
Bytes withStream(const std::function<void(Bytes&)>& change) {
    Bytes stream = test::streamOf(realisticBook());
    change(stream);
    return packed(stream);
}

// Record data starts after the 4-byte record header; the cases below reach its length field at
// offset + 2, which is the data start - 2.
std::size_t firstData(const Bytes& stream, std::uint16_t id) {
    return test::recordsOf(stream, id).front().offset + 4;
}

// The compound file with one change to its own structures.
Bytes withContainer(const std::function<void(Bytes&)>& change) {
    Bytes file = packed(test::streamOf(realisticBook()));
    change(file);
    return file;
}

constexpr std::size_t kSectorSize = 512;
std::size_t firstFatSector(const Bytes& file) {
    // Assembles a little-endian 32-bit value from bytes 0x4C to 0x4F. The top byte is widened to
    // size_t before its shift by 24, so the shift cannot overflow int.
    return (file[0x4C] | file[0x4D] << 8 | file[0x4E] << 16 | std::size_t(file[0x4F]) << 24);
}

struct Damage {
    const char* what;
    std::function<Bytes()> bytes;
};

const std::vector<Damage>& damages() {
    static const std::vector<Damage> all = {
        {"empty file", [] { return Bytes(); }},
        {"plain text", [] { return Bytes{'R', 'E', 'A', 'D', '\t', '4', '0', '\n'}; }},
        {"header only", [] { return withContainer([](Bytes& f) { f.resize(kSectorSize); }); }},
        {"truncated at half",
         [] { return withContainer([](Bytes& f) { f.resize(f.size() / 2); }); }},
        {"last byte missing", [] { return withContainer([](Bytes& f) { f.pop_back(); }); }},
        {"sector chain loops on itself",
         [] {
             return withContainer([](Bytes& f) {
                 // Sector n lies at byte (n + 1) * 512. Every 4-byte entry of that sector is set
                 // to its own index, so each chain it describes points back at itself.
                 const std::size_t fat = (firstFatSector(f) + 1) * kSectorSize;
                 for (std::size_t i = 0; i < kSectorSize; i += 4)
                     put32(f, fat + i, std::uint32_t(i / 4));
             });
         }},
        {"sector chain points past the file",
         [] {
             return withContainer([](Bytes& f) {
                 // Every entry names a sector number far past any this file has: multiplied by
                 // 512, it lies billions of bytes out.
                 const std::size_t fat = (firstFatSector(f) + 1) * kSectorSize;
                 for (std::size_t i = 0; i < kSectorSize; i += 4)
                     put32(f, fat + i, 0x00FFFFF0);
             });
         }},
        {"directory past the file",
         [] { return withContainer([](Bytes& f) { put32(f, 0x30, 0x00FFFFF0); }); }},
        {"huge DIMENSIONS",
         [] {
             return withStream([](Bytes& s) {
                 // Writes large values into the data of the first DIMENSIONS record, so a reader
                 // that allocated by them would ask for far more than the file holds.
                 const std::size_t at = firstData(s, biff::kDimensions);
                 put32(s, at + 4, 65536);
                 put16(s, at + 10, 256);
             });
         }},
        {"DIMENSIONS past the grid",
         [] {
             return withStream(
                 [](Bytes& s) { put32(s, firstData(s, biff::kDimensions) + 4, 0xFFFFFFFF); });
         }},
        {"absurd shared string count",
         [] {
             return withStream(
                 [](Bytes& s) { put32(s, firstData(s, biff::kSst) + 4, 0x7FFFFFFF); });
         }},
        {"shared string longer than its records",
         [] {
             return withStream([](Bytes& s) { put16(s, firstData(s, biff::kSst) + 8, 0xFFFF); });
         }},
        {"record longer than the stream",
         [] {
             return withStream([](Bytes& s) {
                 // The length of the last WINDOW2 record becomes 0x1000, more than the bytes left
                 // after it.
                 put16(s, test::recordsOf(s, biff::kWindow2).back().offset + 2, 0x1000);
             });
         }},
        {"record longer than a record may be",
         [] {
             // The first WINDOW2 record's length becomes 0xFFFF, the largest a 16-bit field can
             // hold.
             return withStream(
                 [](Bytes& s) { put16(s, firstData(s, biff::kWindow2) - 2, 0xFFFF); });
         }},
        {"cell names a missing shared string",
         [] {
             // The value written is larger than the number of distinct texts in the book, which is
             // about 300.
             return withStream([](Bytes& s) { put32(s, firstData(s, biff::kLabelSst) + 6, 5000); });
         }},
        {"cell outside the used area",
         [] {
             return withStream([](Bytes& s) { put16(s, firstData(s, biff::kLabelSst), 9000); });
         }},
        {"sheet list points nowhere",
         [] { return withStream([](Bytes& s) { put32(s, firstData(s, biff::kBoundSheet), 7); }); }},
        {"not BIFF8", [] { return withStream([](Bytes& s) { put16(s, 4, 0x0500); }); }},
        {"stream cut inside a sheet",
         [] { return withStream([](Bytes& s) { s.resize(s.size() - 30); }); }},
    };
    return all;
}

// rfind from position 0 can match only at the start, so this checks that the message begins with
// the file name and a colon.
TEST(DamagedWorkbook, IsRefusedWithAMessageNamingTheFile) {
    for (const Damage& damage : damages()) {
        const Bytes bytes = damage.bytes();
        Result<Workbook> read = readWorkbookBytes(bytes, "zelt1_config.xls");
        EXPECT_FALSE(read.ok()) << damage.what;
        EXPECT_EQ(read.message().rfind("zelt1_config.xls: ", 0), 0u)
            << damage.what << ": " << read.message();
    }
}

TEST(DamagedWorkbook, TheUndamagedBaseReads) {
    // The cases above differ from this file only by their damage.
    Result<Workbook> read = readWorkbookBytes(packed(test::streamOf(realisticBook())), "base.xls");
    ASSERT_TRUE(read.ok()) << read.message();
    EXPECT_EQ(read->sheets[0].cells, realisticBook().sheets[0].cells);
}

} // namespace
} // namespace calvane::xls
