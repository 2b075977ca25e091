#include "BenchSupport.h"

#include "analysis/ByteCompare.h"
#include "analysis/DumpMaf.h"
#include "analysis/FindDlog.h"
#include "analysis/FindFuel.h"
#include "analysis/FindGear.h"
#include "analysis/FindIdle.h"
#include "analysis/FindInjectorSlopes.h"
#include "analysis/FindLimiters.h"
#include "analysis/FindMaf.h"
#include "analysis/FindRegLoads.h"
#include "analysis/FindSpark.h"
#include "analysis/FindWot.h"

#include <benchmark/benchmark.h>

namespace calvane::bench {
namespace {

// A four-bank image of noise with the EEC-V pointer table, so that the finders' idioms start
// at about one offset in ten, and a definition of 3,000 tags for their name lookups.
struct FinderInput {
    Bytes image;
    Bytes other;
    DefFile def = makeDefinition(3000);

    FinderInput() : image(0x38000), other(0x38000) {
        fillNoise(image, 11);
        const std::uint16_t table[] = {0x0108, 0x2060, 0x2444, 0x26E6, 0x3896,
                                       0x44AA, 0x536C, 0x593A, 0x75C8};
        for (std::size_t k = 0; k < std::size(table); ++k) {
            image[0x60 + 2 * k] = static_cast<std::uint8_t>(table[k] & 0xFF);
            image[0x61 + 2 * k] = static_cast<std::uint8_t>(table[k] >> 8);
        }
        // Byte Compare's other bin: the same but for 4 KB of other noise.
        other = image;
        Bytes changed(0x1000);
        fillNoise(changed, 12);
        std::copy(changed.begin(), changed.end(), other.begin() + 0x20000);
    }
};

const FinderInput& input() {
    static const FinderInput in;
    return in;
}

// Every finder of the tag popup over one image, as a user trying them all in turn would run
// them.
void BM_AllFinders(benchmark::State& state) {
    using namespace analysis;
    const FinderInput& in = input();
    const std::filesystem::path bin = "/bins/car.bin";
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindInjectorSlopes(in.image, bin));
        benchmark::DoNotOptimize(FindMafTransferFunction(in.image, bin));
        benchmark::DoNotOptimize(DumpMafToXyText(in.image, in.def));
        benchmark::DoNotOptimize(FindSparkData(in.image, bin, in.def));
        benchmark::DoNotOptimize(FindFuelData(in.image, bin, in.def));
        benchmark::DoNotOptimize(FindGearRatio(in.image, bin));
        benchmark::DoNotOptimize(FindIdle(in.image, bin));
        benchmark::DoNotOptimize(FindRegLoads(LoadRegister::F4, in.image, bin, in.def));
        benchmark::DoNotOptimize(FindRegLoads(LoadRegister::FE, in.image, bin, in.def));
        benchmark::DoNotOptimize(FindTorqueAndSpeedLimiters(in.image));
        benchmark::DoNotOptimize(FindWotShiftPoints(in.image));
        benchmark::DoNotOptimize(FindDlogAdChannels(in.image, bin));
        benchmark::DoNotOptimize(ByteCompare(in.image, in.other, in.def));
    }
}
BENCHMARK(BM_AllFinders)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace calvane::bench
