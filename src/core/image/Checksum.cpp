#include "image/Checksum.h"

#include "image/BankLayout.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane {

namespace {

constexpr std::uint32_t kBankBase = 0x2000; // CPU address of a slot's first byte

// EEC-IV ends, tried shortest first and the first that sums to 0 taken. When two ends both
// sum to 0 the words between them sum to 0 on their own, so correcting the shorter range keeps
// the longer one right too for every edit below the shorter end, where the calibration of
// each strategy seen lies; 0x9FFF, the shortest, is also the most common end.
constexpr std::array<std::uint32_t, 4> kEecIvEnds = {0x9FFF, 0xBFFF, 0xDFFF, 0xFFFF};
constexpr std::uint32_t kEecIvCorrection = 0x200A - kBankBase;

// EEC-V: per slot (banks 8, 1, 0, 9) the CPU address of the last byte summed.
constexpr std::array<std::uint32_t, 4> kEecVEnds = {0xFFFF, 0xDFFF, 0xFFFF, 0xFEFF};
// EEC-V AU: the same slots with shorter ranges.
constexpr std::array<std::uint32_t, 4> kEecVAuEnds = {0xFEFF, 0xDFFF, 0xDFFF, 0xDFFF};
constexpr std::uint32_t kEecVCorrection = kSlotSize * 1 + (0x2004 - kBankBase);

struct ImageRange {
    std::uint32_t first = 0;
    std::uint32_t count = 0; // bytes, always even
};

std::uint16_t wordSum(std::span<const std::uint8_t> image, ImageRange range) {
    std::uint16_t sum = 0;
    for (std::uint32_t i = range.first; i + 1 < range.first + range.count; i += 2)
        sum = static_cast<std::uint16_t>(sum + (image[i] | (image[i + 1] << 8)));
    return sum;
}

ImageRange slotRange(int slot, std::uint32_t lastAddress) {
    return {kSlotSize * static_cast<std::uint32_t>(slot), lastAddress + 1 - kBankBase};
}

std::uint16_t ruleSum(std::span<const std::uint8_t> image, const ChecksumRule& rule) {
    if (rule.kind == ChecksumKind::EecIv)
        return wordSum(image, slotRange(0, rule.lastAddress));
    const auto& ends = rule.kind == ChecksumKind::EecVAu ? kEecVAuEnds : kEecVEnds;
    std::uint16_t sum = 0;
    for (int slot = 0; slot < 4; ++slot)
        sum = static_cast<std::uint16_t>(sum + wordSum(image, slotRange(slot, ends[slot])));
    return sum;
}

std::uint32_t correctionOffset(ChecksumKind kind) {
    return kind == ChecksumKind::EecIv ? kEecIvCorrection : kEecVCorrection;
}

std::string rangeText(const ChecksumRule& rule) {
    switch (rule.kind) {
    case ChecksumKind::EecIv:
        return hexAddr(kBankBase) + "\u2013" + hexAddr(rule.lastAddress);
    case ChecksumKind::EecV:
        return "banks 8,1,0,9";
    case ChecksumKind::EecVAu:
        return "banks 8,1,0,9 AU";
    case ChecksumKind::None:
        break;
    }
    return {};
}

bool isEecIvEnd(std::uint32_t lastAddress) {
    return std::find(kEecIvEnds.begin(), kEecIvEnds.end(), lastAddress) != kEecIvEnds.end();
}

} // namespace

std::string checksumRuleName(ChecksumKind kind) {
    switch (kind) {
    case ChecksumKind::EecIv:
        return "EEC-IV";
    case ChecksumKind::EecV:
        return "EEC-V";
    case ChecksumKind::EecVAu:
        return "EEC-V AU";
    case ChecksumKind::None:
        break;
    }
    return "none";
}

bool checksumRuleFits(const ChecksumRule& rule, std::span<const std::uint8_t> image,
                      bool banksInSlots) {
    if (!banksInSlots)
        return false;
    switch (rule.kind) {
    case ChecksumKind::EecIv:
        return image.size() == kSlotSize && isEecIvEnd(rule.lastAddress);
    case ChecksumKind::EecV:
    case ChecksumKind::EecVAu:
        return image.size() == kFourBankLength;
    case ChecksumKind::None:
        break;
    }
    return false;
}

ChecksumStatus recogniseChecksum(std::span<const std::uint8_t> image, bool banksInSlots) {
    for (ChecksumKind kind : {ChecksumKind::EecV, ChecksumKind::EecVAu}) {
        const ChecksumRule eecV{kind, 0};
        if (checksumRuleFits(eecV, image, banksInSlots) && ruleSum(image, eecV) == 0)
            return checksumStatus(image, eecV);
    }
    for (std::uint32_t end : kEecIvEnds) {
        const ChecksumRule eecIv{ChecksumKind::EecIv, end};
        if (checksumRuleFits(eecIv, image, banksInSlots) && ruleSum(image, eecIv) == 0)
            return checksumStatus(image, eecIv);
    }
    return {};
}

ChecksumStatus recogniseChecksum(const BinImage& image) {
    return recogniseChecksum(image.imageBytes(), image.banksRecognised());
}

ChecksumStatus checksumStatus(std::span<const std::uint8_t> image, const ChecksumRule& rule) {
    // The rule was recognised on an image of this shape; one of another shape has none.
    if (!checksumRuleFits(rule, image, true))
        return {};
    ChecksumStatus status;
    status.rule = rule;
    status.range = rangeText(rule);
    status.correctionOffset = correctionOffset(rule.kind);
    status.sumIsZero = ruleSum(image, rule) == 0;
    return status;
}

std::string checksumLabel(const ChecksumStatus& status) {
    if (status.rule.kind == ChecksumKind::None)
        return "checksum not recognised";
    return (status.sumIsZero ? "checksum OK (" : "checksum wrong (") + status.range + ")";
}

std::optional<ChecksumPatch> fixChecksum(std::span<std::uint8_t> image, const ChecksumRule& rule) {
    if (!checksumRuleFits(rule, image, true))
        return std::nullopt;
    const std::uint16_t sum = ruleSum(image, rule);
    if (sum == 0)
        return std::nullopt;
    const std::uint32_t at = correctionOffset(rule.kind);
    const auto word = static_cast<std::uint16_t>((image[at] | (image[at + 1] << 8)) - sum);
    ChecksumPatch patch{
        at, {static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)}};
    image[at] = patch.bytes[0];
    image[at + 1] = patch.bytes[1];
    return patch;
}

Result<Bytes> fixChecksumInFile(std::span<const std::uint8_t> file, const ChecksumRule& rule,
                                const std::string& fileName) {
    const NormalizedImage normalized = NormalizeBanks(file);
    Bytes image(file.begin(), file.end());
    if (normalized.rearranged)
        image.assign(normalized.image.begin(), normalized.image.begin() + normalized.imageLength);
    if (!checksumRuleFits(rule, image, normalized.rearranged))
        return Status::failure(fileName + ": the bin does not hold the banks of an " +
                               checksumRuleName(rule.kind) + " checksum");
    Bytes fixed(file.begin(), file.end());
    const std::optional<ChecksumPatch> patch = fixChecksum(image, rule);
    if (!patch)
        return fixed;
    for (std::uint32_t k = 0; k < 2; ++k) {
        const std::optional<std::size_t> at =
            fileOffsetOf(normalized, file.size(), patch->offset + k);
        if (!at)
            return Status::failure(fileName + ": the checksum correction word is not in the file");
        fixed[*at] = patch->bytes[k];
    }
    // The word goes back through the layout rules: the bin as loaded again must show it, and
    // the changed bytes must not have moved a bank signature.
    const NormalizedImage again = NormalizeBanks(fixed);
    const std::span<const std::uint8_t> againImage =
        again.rearranged ? std::span<const std::uint8_t>(again.image.data(), again.imageLength)
                         : std::span<const std::uint8_t>(fixed);
    if (!checksumRuleFits(rule, againImage, again.rearranged) || ruleSum(againImage, rule) != 0)
        return Status::failure(fileName +
                               ": the corrected checksum word does not survive the bin's layout");
    return fixed;
}

} // namespace calvane
