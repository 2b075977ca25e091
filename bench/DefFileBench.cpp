/*
 * Times loading a saved 5,000-tag definition and the name and address lookups it builds, using
 * keys visited in a shuffled order.
 */
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace calvane::bench {
namespace {

constexpr int kTags = 5000;

struct ScrambledDefinition {
    TempFolder folder;
    DefFile def = makeDefinition(kTags);
    // Saving runs in the constructor after folder and def exist. The result holds either the saved
    // path or the error that skips the load benchmark.
    Result<std::filesystem::path> path = SaveDefFile(def, folder.path() / "big.def");
};

const ScrambledDefinition& scrambledDefinition() {
    static const ScrambledDefinition d;
    return d;
}

// Unscramble, decode the cells, correct names (none here) and build both indexes.
void BM_LoadDefFile5000(benchmark::State& state) {
    const ScrambledDefinition& d = scrambledDefinition();
    if (!d.path) {
        state.SkipWithError(d.path.message().c_str());
        return;
    }
    for (auto _ : state) {
        DefFile def;
        Result<DefLoadReport> report = LoadDefFile(def, *d.path);
        // Any conversion, name correction or short tag count would mean the load did other work
        // than intended, so the run stops.
        if (!report || report->convertedToScrambled || report->namesCorrected ||
            def.tagCount() != kTags) {
            state.SkipWithError("the definition did not load unchanged");
            return;
        }
        benchmark::DoNotOptimize(def.FindTagByAddress(0x1000));
    }
    state.SetBytesProcessed(
        static_cast<std::int64_t>(state.iterations() * std::filesystem::file_size(*d.path)));
}
BENCHMARK(BM_LoadDefFile5000)->Unit(benchmark::kMillisecond);

// Keys in an order unrelated to the index order, so lookups do not ride the cache.
template <typename Key> std::vector<Key> shuffled(std::vector<Key> keys) {
    // Same generator constants as fillNoise and a fixed seed, so every run visits the keys in the
    // same order.
    std::uint32_t seed = 12345;
    // Fisher–Yates from the back: position i-1 swaps with an index below i, so each element is
    // placed once.
    for (std::size_t i = keys.size(); i > 1; --i) {
        seed = seed * 1664525u + 1013904223u;
        std::swap(keys[i - 1], keys[seed % i]);
    }
    return keys;
}

void BM_FindTagByName5000(benchmark::State& state) {
    const DefFile def = makeDefinition(kTags);
    std::vector<std::string> names;
    for (int r = 1; r <= kTags; ++r)
        names.push_back(def.cell(r, colNAME));
    names = shuffled(std::move(names));
    std::size_t i = 0;
    for (auto _ : state) {
        const int row = def.FindTagByName(names[i]);
        // A row of 0 marks a key that was not found; rows with tags start at 1.
        if (row == 0) {
            state.SkipWithError("a name was not found");
            return;
        }
        benchmark::DoNotOptimize(row);
        // Steps through the shuffled keys and wraps around when the iterations outnumber them.
        i = (i + 1) % names.size();
    }
}
BENCHMARK(BM_FindTagByName5000);

void BM_FindTagByAddress5000(benchmark::State& state) {
    const DefFile def = makeDefinition(kTags);
    std::vector<std::uint32_t> addresses;
    // makeDefinition gives tag i the address 0x1000 + 6i, so every address is distinct and each
    // one finds its own row.
    for (int r = 1; r <= kTags; ++r)
        addresses.push_back(def.readTag(r).addr);
    addresses = shuffled(std::move(addresses));
    std::size_t i = 0;
    for (auto _ : state) {
        const int row = def.FindTagByAddress(addresses[i]);
        if (row == 0) {
            state.SkipWithError("an address was not found");
            return;
        }
        benchmark::DoNotOptimize(row);
        i = (i + 1) % addresses.size();
    }
}
BENCHMARK(BM_FindTagByAddress5000);

} // namespace
} // namespace calvane::bench
