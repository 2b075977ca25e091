/*
 * Finds the image's pointer table at the offset its layout implies and fills the window table from
 * it. bankOneShift and pointerDataBase turn pointers into image offsets. LastRowNames looks names
 * up in a copy of the definition with its rows reversed. References collects matches, and
 * referenceLists writes them in found order and sorted by offset.
 */
#include "analysis/FinderFrame.h"

#include "analysis/ImageCursor.h"
#include "util/Format.h"

#include <utility>

namespace calvane::analysis {

namespace {

constexpr std::uint16_t kLevelsAndCalibrations = 0x0108;

std::size_t pointerTableOffset(const ImageCursor& image) {
    if (image.size() == kEecivImageSize)
        return 0x22;
    // A missing word at 0x60 also leads to 0x28062.
    return image.word(0x60) == kLevelsAndCalibrations ? 0x62 : 0x28062;
}

// The definition with rows 1.. in reverse order, so that the first match is the last row.
DefFile rowsReversed(const DefFile& def) {
    // Row 0 stays in place; with rows 0..3, rows 1, 2 and 3 take the original rows 3, 2 and 1.
    // Rows are read from def, so none is overwritten before it is copied.
    DefFile reversed;
    reversed.cells() = def.cells();
    const int last = def.cells().rowCount() - 1;
    for (int r = 1; r <= last; ++r)
        reversed.cells().setRow(r, def.cells().row(last + 1 - r));
    return reversed;
}

} // namespace

bool WindowCalBase::LoadCalPointers(ImageBytes image) {
    const ImageCursor cursor(image);
    const std::size_t table = pointerTableOffset(cursor);
    // Checking the last word is enough, since every earlier word lies before it.
    if (!cursor.word(table + 2 * (kCalRegisters.size() - 1)))
        return false;
    for (std::size_t k = 0; k < kCalRegisters.size(); ++k)
        m_entries[static_cast<std::size_t>(kCalRegisters[k])] =
            static_cast<std::uint16_t>(*cursor.word(table + 2 * k) - 0x2000);
    return true;
}

std::uint32_t bankOneShift(ImageBytes image) {
    return image.size() > kBankOneSlot ? kBankOneSlot : 0;
}

std::string pathLine(const std::filesystem::path& binPath) {
    return strprintf("%s\n\n", binPath.string().c_str());
}

Report finderReport(std::filesystem::path file, const std::filesystem::path& binPath,
                    const std::string& title) {
    Report report;
    report.file = std::move(file);
    report.openViewer = false;
    report.text = pathLine(binPath) + title;
    return report;
}

std::uint32_t pointerDataBase(ImageBytes image, int reg) {
    WindowCalBase base;
    // The success flag is not used: with no table the entry stays 0 and the base is the bank shift
    // alone.
    base.LoadCalPointers(image);
    return base[reg] + bankOneShift(image);
}

LastRowNames::LastRowNames(const DefFile& def) : m_first(rowsReversed(def)) {}

std::string referenceName(const LastRowNames& names, ImageBytes image, std::uint32_t address) {
    if (address >= image.size())
        return kBeyondImage;
    return names.nameAt(address);
}

void References::record(std::size_t position, std::uint32_t offset, std::uint32_t address,
                        std::string name) {
    // At the cap a match is dropped without notice, so a 1000th reference appears in neither list.
    if (m_found.size() >= kMaxRecords)
        return;
    if (name.size() > kMaxNameLength)
        name.resize(kMaxNameLength);
    m_found.push_back({position, offset, address, std::move(name)});
}

std::vector<Reference> References::sorted() const {
    std::vector<Reference> records = m_found;
    for (std::size_t a = 0; a < records.size(); ++a)
        for (std::size_t b = a + 1; b < records.size(); ++b)
            if (records[b].offset < records[a].offset)
                std::swap(records[a], records[b]);
    return records;
}

std::string referenceLists(const std::filesystem::path& binPath, const References& references,
                           const ReferenceListing& listing) {
    const std::string fileNameLine = strprintf("%s\n", binPath.filename().string().c_str());
    std::string text = fileNameLine;
    int number = 0;
    for (const Reference& reference : references.found())
        text += listing.foundLine(++number, reference);
    text += "\n\n";
    if (listing.fileNameBeforeSorted)
        text += fileNameLine;
    number = 0;
    for (const Reference& reference : references.sorted())
        text += listing.sortedLine(++number, reference);
    return text;
}

} // namespace calvane::analysis
