#include "BenchSupport.h"

#include "explorer/AutoDef.h"
#include "image/BinImage.h"

#include <benchmark/benchmark.h>

namespace calvane::bench {
namespace {

constexpr std::size_t kImageSize = 0x40000; // four banks stored as 64 KB blocks
constexpr int kTags = 3000;
constexpr std::size_t kShift = 0x100;

// 3,000 tags over the whole image in turn: an idle speed word, an 8-point word function
// and a 10 × 8 byte table, 80 bytes apart.
DefFile makeSpreadDefinition() {
    static constexpr std::array<const char*, 3> types = {"Scalar", "Function", "Table"};
    static constexpr std::array<std::array<const char*, 4>, 3> shapes = {{
        {"2", "1", "1", "0.25"}, // size, rows, cols, multiplier
        {"2", "8", "2", "0.01"},
        {"1", "10", "8", "0.5"},
    }};
    DefFile def;
    def.cells().resize(kTags + 1, kDefColumnCount);
    def.setHeaderRow();
    for (int i = 0; i < kTags; ++i) {
        const auto& shape = shapes[static_cast<std::size_t>(i % 3)];
        TextGrid::Row row(kDefColumnCount);
        row[colNAME] = strprintf("cal_%05d", i);
        row[colADDR] = hexAddr(static_cast<std::uint32_t>(0x2000 + 80 * i));
        row[colSIZE] = shape[0];
        row[colROWS] = shape[1];
        row[colCOLS] = shape[2];
        row[colXMULT] = shape[3];
        row[colTYPE] = types[static_cast<std::size_t>(i % 3)];
        row[colLEVEL] = "1";
        def.cells().setRow(i + 1, std::move(row));
    }
    def.rebuildIndexes();
    return def;
}

// A bin of noise and its sibling: the same bytes 256 bytes further on.
struct AutoDefInput {
    Bytes bin = Bytes(kImageSize);
    Bytes other = Bytes(kImageSize);
    DefFile def = makeSpreadDefinition();

    AutoDefInput() {
        fillNoise(bin, 21);
        fillNoise(other, 22);
        std::copy(bin.begin(), bin.end() - kShift, other.begin() + kShift);
    }
};

const AutoDefInput& input() {
    static const AutoDefInput in;
    return in;
}

// The search alone: every tag's block looked for in the other bin.
void BM_AutoDefSearch(benchmark::State& state) {
    const AutoDefInput& in = input();
    for (auto _ : state) {
        const auto ported =
            explorer::portByBlocks(in.bin, "/bins/car.bin", in.other, "/bins/car2.bin", in.def, {});
        if (ported.def.tagCount() < kTags - 10)
            state.SkipWithError("tags were not found");
        benchmark::DoNotOptimize(ported);
    }
}
BENCHMARK(BM_AutoDefSearch)->Unit(benchmark::kMillisecond);

// The whole command: both bins and the definition read from disk, the report and a
// scrambled auto_gen.def of 3,000 rows written.
void BM_AutoDefFiles(benchmark::State& state) {
    const AutoDefInput& in = input();
    TempFolder folder;
    const auto binPath = folder.path() / "car.bin";
    const auto otherPath = folder.path() / "car2.bin";
    const auto defPath = folder.path() / "car.def";
    if (!writeFileAtomic(binPath, in.bin) || !writeFileAtomic(otherPath, in.other) ||
        !SaveDefFile(in.def, defPath)) {
        state.SkipWithError("cannot write the input files");
        return;
    }
    DefLinkList links;
    links.addLinkRow(binPath.string(), defPath.string());
    for (auto _ : state) {
        const auto run = explorer::runAutoDef(binPath, otherPath, links, {}, kByteOrderFord);
        if (!run)
            state.SkipWithError(run.message().c_str());
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(BM_AutoDefFiles)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
