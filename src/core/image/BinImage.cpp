#include "image/BinImage.h"

#include "defs/LinkList.h"
#include "image/BankLayout.h"
#include "image/Strategy.h"
#include "util/Format.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace calvane {

namespace fs = std::filesystem;

namespace {

// The file name of a definition path as the link list stores it, which may carry either
// kind of folder separator.
std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The end of the last run of file bytes a layout rule put into the image; what lies beyond it
// is the padding of a file shorter than its layout.
std::uint32_t filledEnd(const NormalizedImage& normalized) {
    std::size_t end = 0;
    for (const CopiedRun& run : normalized.copies)
        end = std::max(end, run.imageOffset + run.count);
    return static_cast<std::uint32_t>(std::min<std::size_t>(end, normalized.imageLength));
}

} // namespace

Result<BinImage> BinImage::load(const fs::path& path, int byteConfig) {
    Result<Bytes> file = readFileBytes(path);
    if (!file)
        return file.status();
    if (file->size() > std::numeric_limits<std::uint32_t>::max() - kImageSlack)
        return Status::failure(path.string() + ": the file is too large for a calibration image");
    return fromFileBytes(*file, path, byteConfig);
}

BinImage BinImage::fromFileBytes(std::span<const std::uint8_t> file, const fs::path& path,
                                 int byteConfig) {
    BinImage image;
    image.m_binPath = path;
    const std::size_t length = file.size();
    const std::size_t capacity = length + kImageSlack;
    image.m_fileLength = static_cast<std::uint32_t>(length);
    image.m_imageLength = static_cast<std::uint32_t>(length);
    image.m_filledLength = image.m_imageLength;

    // 1. The file's bytes go into the as-opened array; both arrays end in erased slack.
    image.m_asOpened.assign(capacity, kErasedByte);
    std::copy(file.begin(), file.end(), image.m_asOpened.begin());

    // 2. Rearranged into the slot layout, or the file's bytes as they are.
    NormalizedImage normalized = NormalizeBanks(file);
    if (normalized.rearranged) {
        image.m_rearranged = true;
        image.m_banksByPosition = normalized.banksByPosition;
        image.m_imageLength = normalized.imageLength;
        image.m_filledLength = filledEnd(normalized);
        image.m_working = std::move(normalized.image);
        image.m_working.resize(capacity, kErasedByte);
    } else {
        image.m_working.assign(capacity, kErasedByte);
        std::copy(file.begin(), file.end(), image.m_working.begin());
    }

    // 3. The as-opened copy is the image as loaded.
    std::copy_n(image.m_working.begin(), image.m_imageLength, image.m_asOpened.begin());

    // 4. GM byte order: every word of the image swapped.
    if (byteConfig == kByteOrderGm)
        image.reverse_bytes();
    return image;
}

void BinImage::reverse_bytes() {
    calvane::reverse_bytes(m_working, m_imageLength);
    calvane::reverse_bytes(m_asOpened, m_imageLength);
}

Status BinImage::writeTo(const fs::path& target, std::uint32_t length) const {
    const std::size_t count = std::min<std::size_t>(length, m_working.size());
    return writeFileAtomic(target, std::span<const std::uint8_t>(m_working.data(), count));
}

std::string informationLabel(const fs::path& binPath, const std::string& defPath,
                             std::uint32_t length, const char* separator) {
    return toUpper(binPath.filename().string()) + " [" + toUpper(fileNameOf(defPath)) + separator +
           strprintf("%u / %04X bytes", length, length);
}

Result<SaveReport> saveBinImage(BinImage& image, const fs::path& target, std::uint32_t length,
                                const fs::path& tunesDir, DefLinkList& links) {
    const Status written = image.writeTo(target, length);
    if (!written)
        return written;

    SaveReport report;
    // The burner images are extras: one that cannot be written is left out, and said so.
    for (auto* writer : {&save_to_mtv, &save_to_mts}) {
        const Result<std::optional<fs::path>> burner = writer(target, tunesDir);
        if (!burner)
            report.burnerFailures.push_back(burner.message());
        else if (burner->has_value())
            report.burnerImages.push_back(**burner);
    }

    const std::string previousBin = image.binPath().string();
    image.setBinPath(target);
    // An image opened without a definition has no definition path: nothing to link it to.
    if (image.defPath().empty())
        return report;
    // Decided on the file as it is now, not on the copy read when the bin was opened: other
    // windows may have linked bins since, and writing the old copy back would drop them.
    const std::string key = toLower(target.string());
    report.linkSaveStatus = links.changeFile([&](DefLinkList& current) {
        if (current.IsBinLinked(key))
            return false;
        current.addLinkRow(key, current.FindLinkedDef(previousBin));
        report.linkAdded = true;
        return true;
    });
    return report;
}

fs::path saveBinTarget(const fs::path& programFolder, const fs::path& binPath) {
    return programFolder / "bins" / binPath.filename();
}

fs::path saveAsTarget(const fs::path& chosen) {
    if (chosen.has_extension())
        return chosen;
    fs::path target = chosen;
    target += ".bin";
    return target;
}

} // namespace calvane
