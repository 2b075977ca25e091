/*
 * Benchmarks the analysis tools over one noise image and a 3,000-tag definition, which input()
 * builds on its first call and every benchmark here then shares. Each benchmark runs a single tool
 * call per iteration under DoNotOptimize. The listing-based tools read text made by listing(), and
 * the folder scan reads 1,000 bin files that are written once to a temporary folder.
 */
#include "BenchSupport.h"

#include "analysis/AnalysisReports.h"
#include "image/BinImage.h"

#include <benchmark/benchmark.h>

namespace calvane::bench {
namespace {

constexpr int kTags = 3000;
constexpr int kListingLines = 40000;
constexpr int kFolderFiles = 1000;

// Writes each word low byte first from offset on, two bytes per word; the caller must leave room
// for all of them inside bytes.
void setWords(Bytes& bytes, std::size_t offset, std::initializer_list<std::uint16_t> words) {
    for (const std::uint16_t word : words) {
        bytes[offset++] = static_cast<std::uint8_t>(word & 0xFF);
        bytes[offset++] = static_cast<std::uint8_t>(word >> 8);
    }
}

// A four-bank image of noise, so that roughly one offset in ten starts a pattern, with both
// pointer tables (EEC-IV at 0x22, EEC-V after 0108 at 0x60) and a jump table behind a call.
Bytes noiseImage(std::uint32_t seed) {
    Bytes image(0x38000);
    fillNoise(image, seed);
    setWords(image, 0x22, {0x8C00, 0x8E5A, 0x8FD6, 0x93A8, 0x9430, 0x97A8, 0x9A7E, 0x9E5A});
    // The EEC-V table starts with the 0108 word at 0x60, so its eight pointer entries sit from
    // 0x62 onward.
    setWords(image, 0x60, {0x0108, 0x2060, 0x2444, 0x26E6, 0x3896, 0x44AA, 0x536C, 0x593A, 0x75C8});
    const Bytes call = {0xA1, 0x00, 0x30, 0x34, 0xC9, 0x20, 0x21, 0xCA, 0x34};
    std::copy(call.begin(), call.end(), image.begin() + 0x10);
    return image;
}

struct Input {
    Bytes image = noiseImage(7);
    DefFile def = makeDefinition(kTags);
};

const Input& input() {
    // Function-local static: built on the first call from whichever benchmark runs first, then
    // reused by all the others.
    static const Input in;
    return in;
}

void BM_Add45Loads(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::Add45Loads(input().image, "/bins/car.bin", input().def));
}
BENCHMARK(BM_Add45Loads)->Unit(benchmark::kMillisecond);

void BM_PortDefinition(benchmark::State& state) {
    Bytes other = input().image;
    // The second image differs from the first only in the eight EEC-V pointer entries at 0x62.
    // Each entry moves up by 0x10, except the second, which moves by 0x20 (0x2444 to 0x2464).
    setWords(other, 0x62, {0x2070, 0x2464, 0x26F6, 0x38A6, 0x44BA, 0x537C, 0x594A, 0x75D8});
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::PortDefinition(input().image, "/bins/car.bin", other,
                                                          "/bins/other.bin", input().def));
}
BENCHMARK(BM_PortDefinition)->Unit(benchmark::kMillisecond);

// A disassembly of the size of a whole EEC-IV bank: the indexed forms, pointer loads and
// plain code lines in turn, at addresses that name tags of the definition.
std::string listing() {
    std::string text;
    for (int n = 0; n < kListingLines; ++n) {
        const unsigned offset = static_cast<unsigned>(n * 6) & 0xFF;
        const unsigned address = 0x2000 + static_cast<unsigned>(n) * 2;
        const std::string at = strprintf("%04X: 00 00 00 00           ", address);
        // Six line kinds repeat in turn. The sixth kind, n % 6 == 5, falls to the default and is a
        // plain ret.
        switch (n % 6) {
        case 0:
            text += at + strprintf("ld    REG_34,#$%04X\n", 0x3000 + offset);
            break;
        case 1:
            text += at + strprintf("ad3w  REG_30,REG_32,$%02X[REG_34]\n", offset);
            break;
        case 2:
            text += at + strprintf("add   REG_30,REG_F0,#$%04X\n", offset);
            break;
        case 3:
            text += at + strprintf("ld    REG_3C,$%04X[REG_F4]\n", offset);
            break;
        case 4:
            text += at + strprintf("ldb   REG_3C,$%02X[REG_F2]\n", offset);
            break;
        default:
            text += at + "ret\n";
        }
    }
    return text;
}

void BM_ParseLoomListing(benchmark::State& state) {
    const std::string text = listing();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            analysis::ParseLoomListing(text, "/lst/car.lst", input().image, input().def));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLoomListing)->Unit(benchmark::kMillisecond);

void BM_JumpTableDirList(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::JumpTableDirList(input().image));
}
BENCHMARK(BM_JumpTableDirList)->Unit(benchmark::kMillisecond);

void BM_SwitchFromText(benchmark::State& state) {
    // Adds one jb line with a named target after the listing, so the text holds at least one line
    // of that form.
    const std::string text = listing() + "2040: jb  B0,R31,park_sw_on\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(analysis::SwitchFromText(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SwitchFromText)->Unit(benchmark::kMillisecond);

// 1,000 single-bank bins, every other one of the open image's processor.
struct BinFolder {
    TempFolder folder;
    Status written = Status::success();
    BinFolder() {
        for (int n = 0; n < kFolderFiles; ++n) {
            Bytes bin(0xE000);
            fillNoise(bin, static_cast<std::uint32_t>(n + 1));
            // Odd n get 0x0622 at offset 2, the same word the open image carries, and even n get
            // 0x4521. So 500 of the 1,000 files match.
            setWords(bin, 2, {static_cast<std::uint16_t>(n % 2 ? 0x0622 : 0x4521)});
            // After the first failed write the remaining files are skipped, and written keeps that
            // failure for the benchmark to report.
            if (written)
                written = writeFileAtomic(folder.path() / strprintf("car%04d.bin", n), bin);
        }
    }
};

void BM_LikeProcessorsInFolder(benchmark::State& state) {
    // Static, so the files are written once per program; TempFolder's destructor removes them at
    // exit.
    static const BinFolder bins;
    if (!bins.written) {
        state.SkipWithError(bins.written.message().c_str());
        return;
    }
    // A zero image whose only set word is the one at offset 2.
    Bytes image(0xE000, 0x00);
    setWords(image, 2, {0x0622});
    for (auto _ : state)
        benchmark::DoNotOptimize(
            analysis::LikeProcessorsInFolder(image, bins.folder.path(), kByteOrderFord));
}
BENCHMARK(BM_LikeProcessorsInFolder)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
