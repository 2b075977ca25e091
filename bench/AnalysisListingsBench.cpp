#include "BenchSupport.h"

#include "analysis/AnalysisReports.h"

#include <benchmark/benchmark.h>

namespace calvane::bench {
namespace {

constexpr int kTags = 3000;

void putWord(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

// A four-bank image of noise, so roughly one offset in twelve starts a pattern. It carries
// both pointer tables: EEC-IV at 0x22 with REG_F0 0x1FFF, so the EEC-IV scan covers the
// whole 64 KB it can, and EEC-V's 0108 at 0x60 with the table after it.
struct ListingInput {
    Bytes image = [] {
        Bytes bytes(0x38000);
        fillNoise(bytes, 7);
        const std::uint16_t eeciv[] = {0x1FFF, 0x8E5A, 0x8FD6, 0x93A8,
                                       0x9430, 0x97A8, 0x9A7E, 0x9E5A};
        const std::uint16_t eecv[] = {0x2060, 0x2444, 0x26E6, 0x3896,
                                      0x44AA, 0x536C, 0x593A, 0x75C8};
        for (std::size_t k = 0; k < 8; ++k) {
            putWord(bytes, 0x22 + 2 * k, eeciv[k]);
            putWord(bytes, 0x62 + 2 * k, eecv[k]);
        }
        putWord(bytes, 0x60, 0x0108);
        return bytes;
    }();
    DefFile def = makeDefinition(kTags);
};

const ListingInput& input() {
    static const ListingInput in;
    return in;
}

template <typename Listing> void run(benchmark::State& state, Listing listing) {
    const ListingInput& in = input();
    std::size_t length = 0;
    for (auto _ : state) {
        length = listing(in.image, in.def);
        benchmark::DoNotOptimize(length);
    }
    state.counters["report_bytes"] = static_cast<double>(length);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * in.image.size()));
}

void BM_AsmTrendsEecv(benchmark::State& state) {
    run(state, [](const Bytes& image, const DefFile& def) {
        return analysis::AsmTrendsEecv(image, "/bins/big.bin", def).text.size();
    });
}
BENCHMARK(BM_AsmTrendsEecv)->Unit(benchmark::kMillisecond);

void BM_AsmTrendsEeciv(benchmark::State& state) {
    run(state, [](const Bytes& image, const DefFile& def) {
        return analysis::AsmTrendsEeciv(image, "/bins/big.bin", def).report.text.size();
    });
}
BENCHMARK(BM_AsmTrendsEeciv)->Unit(benchmark::kMillisecond);

void BM_Reg00CmpbLoads(benchmark::State& state) {
    run(state, [](const Bytes& image, const DefFile& def) {
        return analysis::Reg00CmpbLoads(image, "/bins/big.bin", def).text.size();
    });
}
BENCHMARK(BM_Reg00CmpbLoads)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
