#pragma once

#include "defs/DefFile.h"
#include "defs/LinkList.h"
#include "image/BinImage.h"

#include <filesystem>
#include <string>

namespace calvane {

// What one data editor holds: the image, its definition and the link list that ties them.
// The link list is the single authority on which definition a bin uses.
class EditorDocument {
public:
    struct LoadFailure {
        enum class Kind { None, Bin, LinkList, Definition };
        Kind kind = Kind::None;
        std::string message;
    };
    struct LoadReport {
        DefLoadReport definition;
        // Set when a damaged link list was set aside and an empty one started; the notice
        // is for the user.
        LinkListOpening linkList;
        LoadFailure failure;
        bool ok() const { return failure.kind == LoadFailure::Kind::None; }
    };

    // LoadTree / LoadBinWithDef: the image with the byte order applied, the link list read
    // afresh (a damaged one is set aside and an empty list started, see
    // DefLinkList::loadForOpening), and the definition the link list gives for the bin.
    // image().banksRecognised() tells whether the bin's banks were recognised.
    LoadReport load(const std::filesystem::path& bin, int byteConfig,
                    const std::filesystem::path& linkListFile);
    // The same with no definition: a bin is a bin before anyone has described it. The
    // definition is empty (no tags) and belongs to no file, the link list is not changed, and
    // a save adds no link row for the bin (there is nothing to link it to).
    LoadReport loadWithoutDefinition(const std::filesystem::path& bin, int byteConfig,
                                     const std::filesystem::path& linkListFile);

    // File > Save: into programFolder/bins under the bin's file name.
    Result<SaveReport> save(const std::filesystem::path& programFolder);
    // Save As to a chosen name (".bin" added when it has no extension).
    Result<SaveReport> saveAs(const std::filesystem::path& chosen,
                              const std::filesystem::path& programFolder);

    // "MYCAR.BIN [ABCD.DEF]" + separator + "229376 / 38000 bytes"; "[NO DEFINITION]" for a
    // bin opened without one.
    std::string infoLabel(const char* separator, std::uint32_t length) const;

    bool loaded() const { return m_loaded; }
    bool hasDefinition() const { return m_hasDefinition; }
    BinImage& image() { return m_image; }
    const BinImage& image() const { return m_image; }
    DefFile& definition() { return m_definition; }
    const DefFile& definition() const { return m_definition; }
    DefLinkList& links() { return m_links; }
    const DefLinkList& links() const { return m_links; }

private:
    LoadReport open(const std::filesystem::path& bin, int byteConfig,
                    const std::filesystem::path& linkListFile, bool withDefinition);

    BinImage m_image;
    DefFile m_definition;
    DefLinkList m_links;
    bool m_loaded = false;
    bool m_hasDefinition = false;
};

inline constexpr const char* kLabelSeparatorLoadTree = "]  ";
inline constexpr const char* kLabelSeparator = "] ";

} // namespace calvane
