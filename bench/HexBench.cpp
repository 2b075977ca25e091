#include "BenchSupport.h"

#include "hexedit/HexGrid.h"
#include "hexedit/HexSearch.h"

#include <benchmark/benchmark.h>

namespace calvane::bench {
namespace {

constexpr int kVisibleRows = 40;

struct HexFile {
    TempFolder folder;
    Bytes bytes = makeLargeBin(); // 0x80000 bytes
    std::filesystem::path path = folder.path() / "large.bin";
    Status written = writeFileAtomic(path, bytes);
};

const HexFile& hexFile() {
    static const HexFile file;
    return file;
}

// From the path to the texts a window shows first: header, offsets and the first rows.
void BM_HexOpenFirstRows512k(benchmark::State& state) {
    const HexFile& file = hexFile();
    if (!file.written) {
        state.SkipWithError(file.written.message().c_str());
        return;
    }
    for (auto _ : state) {
        Result<HexGrid> grid = HexGrid::open(file.path);
        if (!grid || grid->rowCount() != 0x8000 + 1) {
            state.SkipWithError("the file did not open as 0x8001 rows");
            return;
        }
        std::size_t chars = 0;
        for (int r = 0; r <= kVisibleRows; ++r)
            for (int c = 0; c < kHexColumns; ++c)
                chars += grid->cellText(r, c).size();
        benchmark::DoNotOptimize(chars);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.bytes.size()));
}
BENCHMARK(BM_HexOpenFirstRows512k)->Unit(benchmark::kMillisecond);

// The four bytes that head banks 0 and 9, found in both halves of the file.
void searchBench(benchmark::State& state, const HexGrid& grid) {
    for (auto _ : state) {
        std::vector<int> rows = matchingRows(grid, "FFFA27FE");
        if (rows.size() < 4) {
            state.SkipWithError("the bank heads were not found");
            return;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * grid.fileSize()));
}

void BM_HexByteSearch512k(benchmark::State& state) {
    const HexGrid grid("large.bin", hexFile().bytes);
    searchBench(state, grid);
}
BENCHMARK(BM_HexByteSearch512k)->Unit(benchmark::kMillisecond);

// The same with a thousand typed cells spread over the file, as after a long session.
void BM_HexByteSearch512kEdited(benchmark::State& state) {
    HexGrid grid("large.bin", hexFile().bytes);
    for (int i = 0; i < 1000; ++i)
        grid.setCellText(2 + i * 32, 1 + i % 16, "5A");
    searchBench(state, grid);
}
BENCHMARK(BM_HexByteSearch512kEdited)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
