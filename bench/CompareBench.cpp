// Comparing two four-bank images through a 3,000-tag definition (goal: under 50 ms).

#include "BenchSupport.h"

#include "compare/BinCompare.h"
#include "image/BankLayout.h"

#include <benchmark/benchmark.h>

namespace calvane::bench {
namespace {

constexpr int kTags = 3000;

// Tables of 8 × 10 bytes, Functions of 12 word pairs and word Scalars in turn, packed over the
// four banks so that most of the image lies in some tag, as a full definition does.
DefFile makeSpreadDefinition() {
    static constexpr const char* prefixes[] = {"fuel_", "spark_", "maf_", "trans_",
                                               "idle_", "egr_",   "misc_"};
    DefFile def;
    def.cells().resize(kTags + 1, kDefColumnCount);
    def.setHeaderRow();
    const std::uint32_t stride = kFourBankLength / kTags;
    for (int i = 0; i < kTags; ++i) {
        const int r = i + 1;
        auto set = [&](DefColumn c, std::string text) {
            def.cells().setCell(r, c, std::move(text));
        };
        const int kind = i % 3;
        set(colNAME, strprintf("%sparam_%05d", prefixes[i % 7], i));
        set(colADDR, hexAddr(static_cast<std::uint32_t>(i) * stride));
        set(colSIZE, kind == 0 ? "1" : "2");
        set(colXSIGN, "1");
        set(colXBP, "2");
        set(colYBP, "4");
        set(colROWS, kind == 0 ? "8" : kind == 1 ? "12" : "1");
        set(colCOLS, kind == 0 ? "10" : kind == 1 ? "2" : "1");
        set(colROW_UNITS, "rpm");
        set(colCOL_UNITS, "deg");
        set(colTYPE, kind == 0 ? "Table" : kind == 1 ? "Function" : "Scalar");
        set(colXMULT, "0.5");
        set(colYMULT, "1");
    }
    def.rebuildIndexes();
    return def;
}

struct Images {
    Bytes image = Bytes(kFourBankLength);
    Bytes other;
    DefFile def = makeSpreadDefinition();
    explicit Images(std::size_t every) {
        fillNoise(image, 7);
        other = image;
        for (std::size_t i = 0; i < other.size(); i += every)
            other[i] ^= 0x5A;
    }
};

// every: one byte in so many differs (97: every tag differs somewhere; 4099: a tune's few
// dozen changes).
void BM_CompareFourBankImages3000Tags(benchmark::State& state) {
    const Images images(static_cast<std::size_t>(state.range(0)));
    std::size_t tags = 0;
    for (auto _ : state) {
        const BinComparison result = compareImages(images.image, images.other, images.def);
        tags = result.tags.size();
        benchmark::DoNotOptimize(result.outsideBytes);
    }
    state.counters["differing_tags"] = static_cast<double>(tags);
}
BENCHMARK(BM_CompareFourBankImages3000Tags)->Arg(97)->Arg(4099)->Unit(benchmark::kMillisecond);

void BM_CompareFourBankImageWithItself(benchmark::State& state) {
    const Images images(97);
    for (auto _ : state)
        benchmark::DoNotOptimize(compareImages(images.image, images.image, images.def).empty());
}
BENCHMARK(BM_CompareFourBankImageWithItself)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
