#pragma once

#include "util/FileIO.h"
#include "util/Status.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace calvane {

class DefLinkList;

// Byte order setting: 1 leaves words as read, 0 swaps every 16-bit word on load.
inline constexpr int kByteOrderFord = 1;
inline constexpr int kByteOrderGm = 0;

// The image one data editor holds: working bytes, the as-opened copy the undo commands read
// from, and where it came from.
class BinImage {
public:
    // Reads the file, rearranges it into the slot layout and applies the byte order.
    static Result<BinImage> load(const std::filesystem::path& path, int byteConfig);
    // The same from bytes already in memory (path is only remembered).
    static BinImage fromFileBytes(std::span<const std::uint8_t> file,
                                  const std::filesystem::path& path, int byteConfig);

    // Both arrays hold fileLength + kImageSlack bytes; the slack is 0xFF.
    Bytes& working() { return m_working; }
    const Bytes& working() const { return m_working; }
    const Bytes& asOpened() const { return m_asOpened; }
    std::span<const std::uint8_t> imageBytes() const { return {m_working.data(), m_imageLength}; }
    // The image up to the last byte the file supplied: a file shorter than its layout is
    // padded with erased bytes, which are no data of its own (a 256-byte file fills 256
    // bytes of its 56 KB image).
    std::span<const std::uint8_t> filledBytes() const { return {m_working.data(), m_filledLength}; }

    std::uint32_t fileLength() const { return m_fileLength; }
    std::uint32_t imageLength() const { return m_imageLength; }
    bool rearranged() const { return m_rearranged; }
    // Whether a layout rule recognised the file's banks and put them in the slot layout.
    // When not, the image is the file as read and definition addresses may not line up:
    // the editor says "banks not recognised: the file is shown as read".
    bool banksRecognised() const { return m_rearranged; }
    // Four banks placed in their slots by position (NormalizedImage::banksByPosition).
    bool banksPlacedByPosition() const { return m_banksByPosition; }

    const std::filesystem::path& binPath() const { return m_binPath; }
    void setBinPath(std::filesystem::path path) { m_binPath = std::move(path); }
    const std::string& defPath() const { return m_defPath; }
    void setDefPath(std::string path) { m_defPath = std::move(path); }

    // Swaps the bytes of every word of the image, in the working and as-opened bytes alike.
    void reverse_bytes();

    // Bytes a Save As writes: the whole image length (never a fixed size that would cut a
    // larger image or pad a smaller one).
    std::uint32_t saveAsLength() const { return m_imageLength; }

    // Writes the first `length` bytes of the working bytes atomically.
    Status writeTo(const std::filesystem::path& target, std::uint32_t length) const;

private:
    Bytes m_working;
    Bytes m_asOpened;
    std::uint32_t m_fileLength = 0;
    std::uint32_t m_imageLength = 0;
    std::uint32_t m_filledLength = 0;
    bool m_rearranged = false;
    bool m_banksByPosition = false;
    std::filesystem::path m_binPath;
    std::string m_defPath = "0";
};

// The information label of a data editor: "MYCAR.BIN [ABCD.DEF]  229376 / 38000 bytes".
// separator is "]  " after LoadTree and "] " after LoadBinWithDef or a save.
std::string informationLabel(const std::filesystem::path& binPath, const std::string& defPath,
                             std::uint32_t length, const char* separator);

struct SaveReport {
    std::vector<std::filesystem::path> burnerImages;
    // Why a burner image the layout calls for could not be written, each naming its file.
    std::vector<std::string> burnerFailures;
    bool linkAdded = false;
    // Whether the link list could be read and, when a row was added, saved.
    Status linkSaveStatus = Status::success();
};

// Save and Save As: write `length` bytes of the image to target, then its burner images into
// tunesDir, then take target as the bin path and, when target has no link row (compared in
// lower case) and the image a definition path (opened without one: none), add one pairing
// the lower-cased target with the definition linked to the previous bin path. The list file
// is read afresh for this and written back with the row added (DefLinkList::changeFile), so
// links other windows saved meanwhile stay. When the bin cannot be written nothing else
// happens and the failure is returned. A burner image that cannot be written is skipped and its
// failure noted in the report.
Result<SaveReport> saveBinImage(BinImage& image, const std::filesystem::path& target,
                                std::uint32_t length, const std::filesystem::path& tunesDir,
                                DefLinkList& links);

// Target of File > Save: programFolder/bins/<file name of the current bin path>.
std::filesystem::path saveBinTarget(const std::filesystem::path& programFolder,
                                    const std::filesystem::path& binPath);

// Save As: a chosen name without extension gets ".bin".
std::filesystem::path saveAsTarget(const std::filesystem::path& chosen);

} // namespace calvane
