#pragma once

// What the calibration finders of the tag popup share: the window's pointer table and how it
// is loaded, where a calibration address lies in the image, the path line, the last-row name
// lookup, and the reference records with their found-order and sorted lists.
//
// Finders run on the image as the editor holds it (slot layout). Calibration data reached
// through a pointer lies in bank 1; a one-bank EEC-IV image holds it at CPU - 0x2000, and the
// longer EEC-V images hold bank 1 in the slot at 0xE000. Every address is reported as an image
// offset, the convention of a definition's ADDR column.

#include "analysis/AnalysisReports.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace calvane::analysis {

// A one-bank EEC-IV image; its pointer table is at 0x22 and it has no slot at 0xE000.
inline constexpr std::size_t kEecivImageSize = 0xE000;
// Where bank 1 starts in an image that holds more than one bank.
inline constexpr std::uint32_t kBankOneSlot = 0xE000;

// What stands in a report where an address lies past the end of the image: nothing is read
// there, so no value is made up.
inline constexpr const char* kBeyondImage = "(beyond the image)";

// The data editor's pointer table: 256 entries indexed by register, all 0 until filled.
class WindowCalBase {
public:
    // Fills F0, F2 .. FE with the eight pointer words, each minus 0x2000 (16-bit). The table is
    // at 0x22 in an image of exactly 0xE000 bytes, else at 0x62 when the word at 0x60 is 0108,
    // else at 0x28062. An image too short for the table chosen leaves the entries as they were
    // and gives false.
    bool LoadCalPointers(ImageBytes image);

    std::uint16_t operator[](int reg) const { return m_entries[static_cast<std::uint8_t>(reg)]; }

private:
    std::array<std::uint16_t, 256> m_entries{};
};

// What a finder adds to a pointer-relative or bank-1 address to make it an image offset: the
// slot of bank 1 in images that have one, nothing in a one-bank image.
std::uint32_t bankOneShift(ImageBytes image);

// "%s\n\n" with the bin's full path: the first line of most finders' reports.
std::string pathLine(const std::filesystem::path& binPath);

// A report that no viewer opens, begun with the path line and the finder's title.
Report finderReport(std::filesystem::path file, const std::filesystem::path& binPath,
                    const std::string& title);

// The image offset of the data at offset 0 from a register's calibration pointer, with the
// pointer table loaded from the image into a new window table.
std::uint32_t pointerDataBase(ImageBytes image, int reg);

// The NAME of the last definition row (rows 1.., in order) whose ADDR, read as hexadecimal,
// equals the address; "" when none does. An empty or damaged ADDR never matches.
class LastRowNames {
public:
    explicit LastRowNames(const DefFile& def);
    const std::string& nameAt(std::uint32_t address) const { return m_first.nameAt(address); }

private:
    FirstRowNames m_first; // over the rows in reverse order
};

// The name a reference shows: the tag at the address, or kBeyondImage for an address past the
// end of the image.
std::string referenceName(const LastRowNames& names, ImageBytes image, std::uint32_t address);

// One place the code reaches calibration data: the code's position, the operand it carries,
// and the image offset of the data.
struct Reference {
    std::size_t position = 0;
    std::uint32_t offset = 0;
    std::uint32_t address = 0;
    std::string name;
};

// The references of one run, in the order found. A run keeps at most 999; later matches are
// dropped, and names are cut to 255 characters.
class References {
public:
    static constexpr std::size_t kMaxRecords = 999;
    static constexpr std::size_t kMaxNameLength = 255;

    void record(std::size_t position, std::uint32_t offset, std::uint32_t address,
                std::string name);

    const std::vector<Reference>& found() const { return m_found; }
    // Ordered by offset with an exchange sort: each record, from the first, is exchanged with
    // every later record whose offset is smaller than its own. Records of equal offset can
    // therefore change places.
    std::vector<Reference> sorted() const;

private:
    std::vector<Reference> m_found;
};

// How a reference finder writes its two lists. Lines are numbered from 1 in each list.
struct ReferenceListing {
    std::function<std::string(int number, const Reference&)> foundLine;
    // Between the lists: "\n\n" and, when set, "%s\n" with the bin's file name.
    bool fileNameBeforeSorted = true;
    std::function<std::string(int number, const Reference&)> sortedLine;
};

// "%s\n" with the bin's file name (no folder), the references in the order found, "\n\n" with
// the file name line again where the listing says so, and the references sorted by offset.
std::string referenceLists(const std::filesystem::path& binPath, const References& references,
                           const ReferenceListing& listing);

} // namespace calvane::analysis
