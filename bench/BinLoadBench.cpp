/*
 * Times normalising a 512 KB mirrored four-bank file, both from memory and as a full load from
 * disk. LargeBin builds the bytes and writes them to a temporary folder once. Each benchmark skips
 * with an error when the four-bank layout is not recognised.
 */
#include "BenchSupport.h"

#include "image/BankLayout.h"
#include "image/BinImage.h"

#include <benchmark/benchmark.h>

namespace calvane::bench {
namespace {

struct LargeBin {
    // Members initialise in declaration order: the folder must exist before path is formed, and
    // bytes before they are written.
    TempFolder folder;
    Bytes bytes = makeLargeBin();
    std::filesystem::path path = folder.path() / "large.bin";
    Status written = writeFileAtomic(path, bytes);
};

const LargeBin& largeBin() {
    static const LargeBin bin;
    return bin;
}

void BM_NormalizeBanks512k(benchmark::State& state) {
    const Bytes& file = largeBin().bytes;
    // Checked once before timing, so a run that takes another layout is reported as an error
    // rather than timed.
    if (NormalizeBanks(file).imageLength != kFourBankLength) {
        state.SkipWithError("the file is not taken as four banks");
        return;
    }
    for (auto _ : state) {
        NormalizedImage image = NormalizeBanks(file);
        benchmark::DoNotOptimize(image.image.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_NormalizeBanks512k)->Unit(benchmark::kMillisecond);

// Read from disk, normalise, keep the as-opened copy: all a data editor does before tags.
void BM_BinImageLoad512k(benchmark::State& state) {
    const LargeBin& bin = largeBin();
    if (!bin.written) {
        state.SkipWithError(bin.written.message().c_str());
        return;
    }
    for (auto _ : state) {
        Result<BinImage> image = BinImage::load(bin.path, kByteOrderFord);
        if (!image || image->imageLength() != kFourBankLength) {
            state.SkipWithError("the bin did not load as four banks");
            return;
        }
        benchmark::DoNotOptimize(image->working().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bin.bytes.size()));
}
BENCHMARK(BM_BinImageLoad512k)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
