#pragma once

// The ROM checksum of Ford EEC images: the engine computer adds up 16-bit words of its ROM at
// start-up and reports a fault unless they sum to 0 modulo 0x10000, so every edited bin needs
// one correction word set to balance the sum again.
//
// EEC-IV (one bank): the little-endian words from CPU 0x2000 to an end that depends on the
// strategy (0x9FFF, 0xBFFF, 0xDFFF or 0xFFFF); the correction word is at CPU 0x200A, image
// offset 0x000A. EEC-V (four banks in slots 8, 1, 0, 9): bank 8 0x2000-0xFFFF, bank 1
// 0x2000-0xDFFF, bank 0 0x2000-0xFFFF and bank 9 0x2000-0xFEFF together; the correction word
// is at bank 1 CPU 0x2004, image offset 0xE004. EEC-V AU (the Australian Falcon family, same
// slots): bank 8 0x2000-0xFEFF and banks 1, 0 and 9 0x2000-0xDFFF; the same correction word.
//
// The rule is recognised on the bin as opened (its sum must be 0 there) and then kept: an
// image whose rule was not recognised is never touched.

#include "image/BinImage.h"
#include "util/Status.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace calvane {

enum class ChecksumKind { None, EecIv, EecV, EecVAu };

struct ChecksumRule {
    ChecksumKind kind = ChecksumKind::None;
    // EEC-IV: the CPU address of the last byte summed (0x9FFF, 0xBFFF, 0xDFFF or 0xFFFF).
    std::uint32_t lastAddress = 0;
    bool operator==(const ChecksumRule&) const = default;
};

// What the editor shows and the command line prints about an image's checksum.
struct ChecksumStatus {
    ChecksumRule rule;
    // "2000–9FFF" for EEC-IV, "banks 8,1,0,9" for EEC-V, "banks 8,1,0,9 AU" for EEC-V AU,
    // empty without a rule.
    std::string range;
    // Image offset of the correction word (meaningful with a rule).
    std::uint32_t correctionOffset = 0;
    bool sumIsZero = false;
};

// "EEC-IV", "EEC-V", "EEC-V AU" or "none".
std::string checksumRuleName(ChecksumKind kind);

// Whether the rule can apply to an image of this shape: EEC-IV needs one bank in its slot,
// EEC-V and EEC-V AU four banks in the slot layout.
bool checksumRuleFits(const ChecksumRule& rule, std::span<const std::uint8_t> image,
                      bool banksInSlots);

// The rule of an image as opened, found by its bank count and a sum of 0. banksInSlots says
// whether a layout rule put the banks into the slot layout (a file shown as read has no rule).
ChecksumStatus recogniseChecksum(std::span<const std::uint8_t> image, bool banksInSlots);
ChecksumStatus recogniseChecksum(const BinImage& image);

// The state of an image under a rule recognised earlier (after edits, say).
ChecksumStatus checksumStatus(std::span<const std::uint8_t> image, const ChecksumRule& rule);

// "checksum OK (2000–9FFF)", "checksum wrong (2000–9FFF)" when the rule no longer sums to 0
// (correction turned off), or "checksum not recognised".
std::string checksumLabel(const ChecksumStatus& status);

// The correction word as it now stands: its image offset and its two bytes.
struct ChecksumPatch {
    std::uint32_t offset = 0;
    std::array<std::uint8_t, 2> bytes{};
    bool operator==(const ChecksumPatch&) const = default;
};

// Sets the correction word so that the rule sums to 0 again; no other byte changes. Returns
// the word's offset and new bytes when they changed — what an edit in real-time mode sends to
// the emulator along with its own bytes — and nothing when the word was already right, the
// rule is none or the image has not the rule's shape (then the image is not touched).
// The data editor calls this after every edit with the rule recognised at open.
std::optional<ChecksumPatch> fixChecksum(std::span<std::uint8_t> image, const ChecksumRule& rule);

// A whole bin file with its checksum fixed under the rule, in the file's own layout: the
// correction word is found in the image as the editor holds it and carried back to the place
// in the file it was loaded from. Refused (naming fileName) when the image has not the rule's
// shape, the word has no place in the file, or the file loaded again would not sum to 0.
Result<Bytes> fixChecksumInFile(std::span<const std::uint8_t> file, const ChecksumRule& rule,
                                const std::string& fileName);

} // namespace calvane
