// Every committed seed of every fuzz target, run through the target's entry point: the
// inputs that once crashed a reader, timed out or ran out of memory stay fixed without
// fuzzing. A target aborts on a broken property, which fails its test here too.

#include "FuzzTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Under the sanitizers (./run asan) the workbook seeds meet the leak the fuzz programs suppress
// too: libgsf 1.14.50 leaks a directory entry and its name inside gsf_infile_msole_new when it
// refuses a compound file whose directory is damaged (seed leak-libgsf-msole-directory.xls).
// Full unwinding lets the suppression see libgsf behind glib's frames, which keep no frame
// pointers; leaks anywhere else still fail the test. Without a sanitizer nothing reads these.
extern "C" const char* __asan_default_options() {
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions() {
    return "leak:gsf_infile_msole_new\n";
}

namespace calvane::fuzz {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(CALVANE_SOURCE_DIR) / "tests" / "fuzz" / "corpus";

// The bundled examples are seeds too, without copies of them in the corpus (./run fuzz
// passes the same folders).
std::vector<fs::path> exampleFoldersOf(std::string_view target) {
    const fs::path examples = fs::path(CALVANE_SOURCE_DIR) / "examples";
    if (target == "bin")
        return {examples / "bins"};
    if (target == "definition" || target == "scrambled")
        return {examples / "definitions"};
    return {};
}

std::vector<fs::path> seedsOf(std::string_view target) {
    std::vector<fs::path> folders = exampleFoldersOf(target);
    folders.insert(folders.begin(), kCorpus / target);
    std::vector<fs::path> seeds;
    for (const fs::path& folder : folders)
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file())
                seeds.push_back(entry.path());
    std::sort(seeds.begin(), seeds.end());
    return seeds;
}

std::vector<std::uint8_t> contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SeedReplay : public ::testing::TestWithParam<Target> {};

TEST_P(SeedReplay, EverySeedRunsThroughTheTarget) {
    const Target target = GetParam();
    ASSERT_TRUE(fs::is_directory(kCorpus / target.name)) << "no seed folder for " << target.name;
    const auto seeds = seedsOf(target.name);
    ASSERT_FALSE(seeds.empty()) << "no seeds for " << target.name;
    for (const fs::path& seed : seeds) {
        // Named before it runs: an abort shows which seed it was.
        std::fprintf(stderr, "replaying %s\n", seed.filename().c_str());
        const auto bytes = contents(seed);
        EXPECT_EQ(target.run(bytes.data(), bytes.size()), 0) << seed;
    }
}

TEST(SeedFolders, EachBelongsToATarget) {
    for (const auto& entry : fs::directory_iterator(kCorpus))
        EXPECT_NE(findTarget(entry.path().filename().string()), nullptr) << entry.path();
}

INSTANTIATE_TEST_SUITE_P(Targets, SeedReplay,
                         ::testing::ValuesIn(targets().begin(), targets().end()),
                         [](const auto& entry) { return std::string(entry.param.name); });

} // namespace
} // namespace calvane::fuzz
