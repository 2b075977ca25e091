/*
 * Lists each bin in a folder whose word at offset 2, the processor ID, equals the image's own. The
 * folder's .bin files are loaded in name order with the given byte configuration. Each file that
 * loads, has EEC-IV pointers and carries the same ID adds its file name and pointer words to the
 * report. A progress call follows each file.
 */
#include "analysis/AnalysisReports.h"

#include "analysis/ImageCursor.h"
#include "image/BinImage.h"
#include "util/Format.h"

#include <algorithm>

namespace calvane::analysis {

namespace {

constexpr std::size_t kProcessorId = 2;

bool isBinFile(const std::filesystem::directory_entry& entry) {
    std::error_code ec;
    // The error-code overload reports an unreadable entry as not a regular file instead of
    // throwing.
    return entry.is_regular_file(ec) && equalsNoCase(entry.path().extension().string(), ".bin");
}

// The folder's bins in name order; none when the folder cannot be read.
std::vector<std::filesystem::path> binsIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> bins;
    std::error_code ec;
    // An error opening or advancing the iterator ends the listing with the bins found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec))
        if (isBinFile(*it))
            bins.push_back(it->path());
    std::sort(bins.begin(), bins.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    return bins;
}

// The file name and pointer words of a bin of that processor, or "" for any other file.
std::string matchLines(const std::filesystem::path& path, int byteConfig, std::uint16_t id) {
    const Result<BinImage> loaded = BinImage::load(path, byteConfig);
    if (!loaded)
        return "";
    const ImageBytes image = loaded->imageBytes();
    const std::optional<CalPointers> pointers = eecivPointers(image);
    // A file that fails to load, gives no pointers from eecivPointers or carries another ID adds
    // nothing.
    if (!pointers || ImageCursor(image).word(kProcessorId) != id)
        return "";
    std::string text = strprintf("%s\n", path.filename().string().c_str());
    for (const std::uint16_t word : pointers->words)
        text += strprintf("- %4X  ", word);
    return text + "\n\n";
}

} // namespace

Report LikeProcessorsInFolder(ImageBytes image, const std::filesystem::path& folder, int byteConfig,
                              const FolderProgress& progress) {
    Report report;
    report.file = "idlocate.txt";
    const std::optional<std::uint16_t> id = ImageCursor(image).word(kProcessorId);
    // A word at offset 2 needs an image of at least four bytes.
    if (!id) {
        report.text = "No processor ID: the image ends before offset 4.\n";
        return report;
    }
    report.text = strprintf("Files Found that match ID=%04X\n\n", *id);
    const std::vector<std::filesystem::path> bins = binsIn(folder);
    const int total = static_cast<int>(bins.size());
    for (std::size_t k = 0; k < bins.size(); ++k) {
        report.text += matchLines(bins[k], byteConfig, *id);
        // The callback gets the count of files done and the total; a false return stops the scan
        // and keeps the matches so far.
        if (progress && !progress(static_cast<int>(k + 1), total))
            break;
    }
    return report;
}

} // namespace calvane::analysis
