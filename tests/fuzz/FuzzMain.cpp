// libFuzzer's entry for one target, chosen when the program is built.

#include "FuzzTargets.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

// ASan keeps freed memory in a quarantine of 256 MB by default, and its allocator keeps the pages
// of every size class a run once used. Under the 512 MB RSS limit of ./run fuzz that took the
// targets whose inputs build large grids or listings (block: 262,144-cell grids, analysis:
// megabyte listings) out of memory while their live heap stayed near 25 MB: during the runs,
// and at exit, in the leak check over every chunk the allocator ever handed out (block, 10
// minutes: 269 MB in the runs, 677 MB at exit; 9,000 runs: +65 MB at exit with the check,
// +9 MB without). A 32 MB quarantine still catches a use after free within a run, and
// libFuzzer checks each input for leaks itself (-detect_leaks). ASAN_OPTIONS overrides both.
extern "C" const char* __asan_default_options() {
    // The workbook targets unwind allocations slowly but fully, so that the suppression below
    // sees libgsf's frames behind glib's (which keep no frame pointers).
    // Decided when the program is built: this runs before the sanitizer's own library calls work.
    constexpr bool kWorkbooks = std::string_view(CALVANE_FUZZ_TARGET) == "xls" ||
                               std::string_view(CALVANE_FUZZ_TARGET) == "pid";
    if constexpr (kWorkbooks)
        return "quarantine_size_mb=32:leak_check_at_exit=0:fast_unwind_on_malloc=0";
    return "quarantine_size_mb=32:leak_check_at_exit=0";
}

// libgsf 1.14.50 leaks a directory entry and its name (about 120 bytes) inside
// gsf_infile_msole_new when it refuses a compound file whose directory is damaged; the workbook
// reader releases everything it is handed (seed leak-libgsf-msole-directory.xls). Leaks anywhere
// else are still findings.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:gsf_infile_msole_new\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const calvane::fuzz::Target* const target = [] {
        const auto* found = calvane::fuzz::findTarget(CALVANE_FUZZ_TARGET);
        if (found == nullptr) {
            std::fprintf(stderr, "no fuzz target named %s\n", CALVANE_FUZZ_TARGET);
            std::abort();
        }
        return found;
    }();
    return target->run(data, size);
}
