#pragma once

#include "defs/DefFile.h"
#include "util/FileIO.h"
#include "util/Format.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace calvane::bench {

// A folder under the system's temporary folder for the life of the program.
class TempFolder {
public:
    TempFolder() {
        m_path = std::filesystem::temp_directory_path() /
                 ("calvane-bench-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

// Noise from a fixed seed, so every run measures the same bytes.
inline void fillNoise(Bytes& bytes, std::uint32_t seed) {
    for (auto& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(seed >> 24);
    }
}

// 512 KB: a four-bank image stored as 64 KB blocks (banks 0, 1, 8, 9, each 0x2000 into its
// block), mirrored twice as on a larger chip. Every bank signature is searched across the
// whole file before the four-bank rule takes it.
inline Bytes makeLargeBin() {
    constexpr std::array<std::uint8_t, 16> head09 = {0xFF, 0xFA, 0x27, 0xFE, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                     0xFF, 0xFF, 0xFF, 0xFF};
    constexpr std::array<std::uint8_t, 16> vectors0 = {0x60, 0x20, 0x63, 0x20, 0x66, 0x20,
                                                       0x69, 0x20, 0x6C, 0x20, 0x6F, 0x20,
                                                       0x72, 0x20, 0x75, 0x20};
    constexpr std::array<std::uint8_t, 16> vectors9 = {0x60, 0x20, 0x65, 0x20, 0x6A, 0x20,
                                                       0x6F, 0x20, 0x74, 0x20, 0x79, 0x20,
                                                       0x7E, 0x20, 0x83, 0x20};
    constexpr std::array<std::uint8_t, 4> bank1 = {0x27, 0xFE, 0x0C, 0x20};
    constexpr std::array<std::uint8_t, 16> bank8 = {0x72, 0x20, 0x77, 0x20, 0x7C, 0x20, 0x81, 0x20,
                                                    0x86, 0x20, 0x8B, 0x20, 0x90, 0x20, 0x95, 0x20};
    Bytes half(0x40000, 0xFF);
    for (std::size_t block = 0; block < 4; ++block) {
        Bytes bank(0xE000);
        fillNoise(bank, static_cast<std::uint32_t>(block + 1));
        std::copy(bank.begin(), bank.end(), half.begin() + block * 0x10000 + 0x2000);
    }
    auto put = [&](std::size_t at, const auto& pattern) {
        std::copy(pattern.begin(), pattern.end(), half.begin() + at);
    };
    put(0x02000, head09);
    put(0x02010, vectors0);
    put(0x12000, bank1);
    put(0x22010, bank8);
    put(0x32000, head09);
    put(0x32010, vectors9);
    Bytes file(2 * half.size());
    std::copy(half.begin(), half.end(), file.begin());
    std::copy(half.begin(), half.end(), file.begin() + static_cast<std::ptrdiff_t>(half.size()));
    return file;
}

// A definition of `tags` rows with distinct names and addresses; no name is one that
// loading would correct, so loading never rewrites the file.
inline DefFile makeDefinition(int tags) {
    static constexpr const char* prefixes[] = {"fuel_", "spark_", "maf_", "trans_",
                                               "idle_", "egr_",   "misc_"};
    static constexpr const char* types[] = {"Scalar", "Function", "Table"};
    DefFile def;
    def.cells().resize(tags + 1, kDefColumnCount);
    def.setHeaderRow();
    for (int i = 0; i < tags; ++i) {
        const int r = i + 1;
        auto set = [&](DefColumn c, std::string text) {
            def.cells().setCell(r, c, std::move(text));
        };
        set(colNAME, strprintf("%sparam_%05d", prefixes[i % 7], i));
        set(colADDR, hexAddr(static_cast<std::uint32_t>(0x1000 + 6 * i)));
        set(colSIZE, i % 2 ? "2" : "1");
        set(colXSIGN, "0");
        set(colYSIGN, "0");
        set(colXBP, "0");
        set(colYBP, "0");
        set(colROWS, "1");
        set(colCOLS, "1");
        set(colROW_NAME, "RPM");
        set(colROW_UNITS, "rpm");
        set(colTYPE, types[i % 3]);
        set(colXMULT, "1");
        set(colYMULT, "1");
        set(colLEVEL, std::to_string(1 + i % 3));
    }
    def.rebuildIndexes();
    return def;
}

} // namespace calvane::bench
