#pragma once

// The code-analysis reports of the data editor's tag popup. Each is built in memory as text;
// the caller (window or command line) writes it under its file name and opens it in the text
// viewer when asked to. Reports read the image as the editor holds it (slot layout, byte order
// applied) and never read outside it.

#include "defs/DefFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace calvane::analysis {

using ImageBytes = std::span<const std::uint8_t>;

struct Report {
    // Where the program writes it: absolute, or relative to the current folder.
    std::filesystem::path file;
    std::string text;
    // Whether the text viewer is opened on it once written.
    bool openViewer = true;
};

// The registers that hold the calibration pointers, F0, F2, ... FE.
inline constexpr std::array<int, 8> kCalRegisters = {0xF0, 0xF2, 0xF4, 0xF6,
                                                     0xF8, 0xFA, 0xFC, 0xFE};

// The eight pointer words and the image offset of the table they were read from.
struct CalPointers {
    std::size_t tableOffset = 0;
    std::array<std::uint16_t, 8> words{};
};

// EEC-IV: the table at 0x22. Nothing when the image is too short to hold it.
std::optional<CalPointers> eecivPointers(ImageBytes image);
// EEC-V listings: the table 2 bytes after the first of 0x60, 0x28060, 0xE060, 0x22060 whose
// word is 0x0108; nothing when none is.
std::optional<CalPointers> eecvPointers(ImageBytes image);
// The DEF port and the REG_00 listing: 0x62 when the word at 0x60 is 0x0108, else 0x28062
// (nothing when the image is too short for the table chosen).
std::optional<CalPointers> portPointers(ImageBytes image);

// Register-indexed pointer entries: only F0..FE are filled, each (word - 0x2000) mod 0x10000.
class CalBase {
public:
    explicit CalBase(const CalPointers& pointers);
    std::optional<std::uint16_t> operator[](int reg) const;

private:
    std::array<std::optional<std::uint16_t>, 256> m_entries;
};

// The first definition row (rows 1.., in order) whose ADDR, read as hexadecimal, equals the
// address; its NAME, or "" when none does.
class FirstRowNames {
public:
    explicit FirstRowNames(const DefFile& def);
    const std::string& nameAt(std::uint32_t address) const;

private:
    std::vector<std::pair<std::uint32_t, std::string>> m_sorted; // first row per address
};

// "Show ASM Trends For EEC-V": written beside the bin as <bin>.TXT (extension replaced).
Report AsmTrendsEecv(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def);

// "Show ASM Trends For EEC-IV": "asm.txt", plus the "STRING SEARCH" tree: one root per
// register ("REG_F0" .. "REG_FE") with the report lines that name it, in file order.
struct RegisterGroup {
    std::string name;
    std::vector<std::string> lines;
};
struct EecivListing {
    Report report;
    std::vector<RegisterGroup> groups;
};
EecivListing AsmTrendsEeciv(ImageBytes image, const std::filesystem::path& binPath,
                            const DefFile& def);

// "Show REG_00 CMPB Loads": "asm.txt", no viewer.
Report Reg00CmpbLoads(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def);

// "Show 0x45 Loads": <bin path> + "_add45".
Report Add45Loads(ImageBytes image, const std::filesystem::path& binPath, const DefFile& def);

// "Create New DEF File From Bin": the report "asm.txt" in the bin's folder and the ported
// definition (the rows of def with ADDR moved by the shift of their calibration block), for
// a definition editor titled "auto_gen.def" that is not saved.
struct PortedDefinition {
    Report report;
    DefFile def;
};
PortedDefinition PortDefinition(ImageBytes image, const std::filesystem::path& binPath,
                                ImageBytes other, const std::filesystem::path& otherPath,
                                const DefFile& def);

// "Parse LOOM1 LST File": the listing annotated, written as <listing path> + "_lst".
Report ParseLoomListing(const std::string& listing, const std::filesystem::path& listingPath,
                        ImageBytes image, const DefFile& def);

// "Make Jump Table Dir List": "jump.txt".
Report JumpTableDirList(ImageBytes image);

// "Get Switch From Text": "switch.txt" (an empty report when no file was chosen).
Report SwitchFromText(const std::string& text);

// "Find Like  EEC4 Processors This Folder": "idlocate.txt". progress(done, total) is called
// after each file; returning false stops the search (the report then holds the files found
// so far).
using FolderProgress = std::function<bool(int done, int total)>;
Report LikeProcessorsInFolder(ImageBytes image, const std::filesystem::path& folder, int byteConfig,
                              const FolderProgress& progress = {});

} // namespace calvane::analysis
