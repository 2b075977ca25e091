/*
 * Finds where a bin's MAF table starts. recogniseMafOffset reads the little-endian word at offset
 * 2 and, for some values, a key word at offset 4 or 10, then maps them through fixed tables to an
 * offset. mafOffsetFor uses either that offset or the hexadecimal address typed into the address
 * box, rewriting the box's text when that address cannot hold a table. It refuses unless
 * kMafTableBytes fit at the chosen offset.
 */
#include "maf/MafOffset.h"

#include "maf/MafTable.h"
#include "util/Format.h"

#include <array>
#include <cctype>
#include <initializer_list>

namespace calvane::maf {

namespace {

// The little-endian word at an offset, or none past the end of the file.
std::optional<std::uint16_t> wordAt(std::span<const std::uint8_t> file, std::size_t offset) {
    // A word needs bytes offset and offset + 1: a 5-byte file holds the word at 2 but not the one
    // at 4.
    if (offset + 2 > file.size())
        return std::nullopt;
    return static_cast<std::uint16_t>(file[offset] | file[offset + 1] << 8);
}

bool oneOf(std::uint16_t word, std::initializer_list<std::uint16_t> keys) {
    for (const std::uint16_t key : keys)
        if (word == key)
            return true;
    return false;
}

// Strategies told apart by the word at offset 4 after 0x200C at offset 2.
std::size_t offsetBy200CKey(std::uint16_t key) {
    if (oneOf(key, {0x0891, 0x0FA4, 0x69DD, 0xA446, 0xCF65}))
        return 0x02FE;
    if (oneOf(key, {0x104A, 0x2700, 0x28CF}))
        return 0x032C;
    if (key == 0x629D)
        return 0x02CE;
    if (key == 0x7BA0)
        return 0x01D6;
    if (key == 0xFB86)
        return 0x02B4;
    // Any other key after 0x200C falls back to this offset rather than to none.
    return 0x00A4;
}

std::size_t offsetBy4521Key(std::uint16_t key) {
    if (oneOf(key, {0x9233, 0xE6BD}))
        return 0x6EF2;
    if (key == 0xB539)
        return 0x6B22;
    // Unlisted keys take this default offset.
    return 0x6DE2;
}

std::size_t offsetBy1C20Key(std::uint16_t key) {
    if (key == 0x0568)
        return 0x0ED6;
    if (key == 0x2364)
        return 0x1038;
    // Unlisted keys take this default offset.
    return 0x6DE2;
}

// Only the first non-blank character counts: " -12" is negative, "1-2" is not, and an empty or
// blank text is not.
bool startsNegative(const std::string& text) {
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c)))
            continue;
        return c == '-';
    }
    return false;
}

} // namespace

// Padded with zeros to 8 digits: 0x1A2B gives "00001A2B".
std::string addressBoxText(std::uint32_t address) {
    return strprintf("%08X", address);
}

std::optional<std::size_t> recogniseMafOffset(std::span<const std::uint8_t> file) {
    const std::optional<std::uint16_t> signature = wordAt(file, 2);
    if (!signature)
        return std::nullopt;
    // A signature with no case gives none, which the caller turns into "no MAF table found".
    switch (*signature) {
    case 0x0622:
        return 0xB8FE;
    case 0x7E21:
        return 0x6CCC;
    case 0x7F21:
        return 0x9A60;
    case 0xD2E7:
        return 0xE19A;
    case 0x200C:
        // A file too short for the key word gives none rather than the default offset.
        if (const auto key = wordAt(file, 4))
            return offsetBy200CKey(*key);
        return std::nullopt;
    case 0x4521:
        if (const auto key = wordAt(file, 10))
            return offsetBy4521Key(*key);
        return std::nullopt;
    case 0x1C20:
        if (const auto key = wordAt(file, 10))
            return offsetBy1C20Key(*key);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

Result<std::size_t> mafOffsetFor(std::span<const std::uint8_t> file, AddressBox& box) {
    std::size_t offset = 0;
    if (box.checked) {
        const unsigned long address = scanHex(box.text);
        // The address is unsigned, so a minus sign cannot show in it; the text is tested for one
        // separately.
        const bool fits = file.size() >= kMafTableBytes && address <= file.size() - kMafTableBytes;
        // On a bad address the box text is replaced so the user sees it, and the offset stays 0.
        if (startsNegative(box.text) || !fits)
            box.text = kAddrOutOfRange;
        else
            offset = address;
    } else {
        const std::optional<std::size_t> recognised = recogniseMafOffset(file);
        if (!recognised)
            return Status::failure(kNoMafTable);
        offset = *recognised;
    }
    // Checked again on both paths: offset 0 after a bad address, or a recognised offset, can still
    // lie in a file shorter than the table.
    if (file.size() < kMafTableBytes || offset > file.size() - kMafTableBytes)
        return Status::failure(
            strprintf("%s: the table at %05zX runs past the end of the file", kNoMafTable, offset));
    return offset;
}

} // namespace calvane::maf
