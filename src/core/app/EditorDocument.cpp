/*
 * Loads a bin, the link list and the bin's definition in that order, returning at the first
 * failure with its kind and message. Members change only after every step succeeds, so a failed
 * load leaves the document as it was. save and saveAs both write through saveBinImage and differ
 * only in the target path and the length written.
 */
#include "EditorDocument.h"

namespace calvane {

namespace fs = std::filesystem;

EditorDocument::LoadReport EditorDocument::load(const fs::path& bin, int byteConfig,
                                                const fs::path& linkListFile) {
    // load and loadWithoutDefinition share open and differ only in whether a definition is read.
    return open(bin, byteConfig, linkListFile, true);
}

EditorDocument::LoadReport EditorDocument::loadWithoutDefinition(const fs::path& bin,
                                                                 int byteConfig,
                                                                 const fs::path& linkListFile) {
    return open(bin, byteConfig, linkListFile, false);
}

EditorDocument::LoadReport EditorDocument::open(const fs::path& bin, int byteConfig,
                                                const fs::path& linkListFile, bool withDefinition) {
    LoadReport report;
    auto image = BinImage::load(bin, byteConfig);
    if (!image) {
        report.failure = {LoadFailure::Kind::Bin, image.message()};
        return report;
    }
    DefLinkList links;
    // loadForOpening can set aside a damaged list and start an empty one; report.linkList carries
    // that notice.
    auto linksLoaded = links.loadForOpening(linkListFile);
    if (!linksLoaded) {
        report.failure = {LoadFailure::Kind::LinkList, linksLoaded.message()};
        return report;
    }
    report.linkList = *linksLoaded;
    // Without a definition, the link list is not asked and the definition stays empty.
    const std::string defPath = withDefinition ? links.FindLinkedDef(bin.string()) : kNoLinkedDef;
    DefFile definition;
    if (withDefinition) {
        auto defLoaded = LoadDefFile(definition, defPath);
        if (!defLoaded) {
            report.failure = {LoadFailure::Kind::Definition, defLoaded.message()};
            return report;
        }
        report.definition = *defLoaded;
    }
    // Everything is moved into members here, after the last possible failure.
    m_image = std::move(*image);
    // No definition path at all, not the "0" of a bin the link list does not know: a save
    // then adds no link row, as there is nothing to link the bin to.
    m_image.setDefPath(withDefinition ? defPath : std::string());
    m_links = std::move(links);
    m_definition = std::move(definition);
    m_loaded = true;
    m_hasDefinition = withDefinition;
    return report;
}

Result<SaveReport> EditorDocument::save(const fs::path& programFolder) {
    // Save writes the image's full length; Save As uses saveAsLength. Both place tunes under
    // programFolder.
    return saveBinImage(m_image, saveBinTarget(programFolder, m_image.binPath()),
                        m_image.imageLength(), programFolder / "tunes", m_links);
}

Result<SaveReport> EditorDocument::saveAs(const fs::path& chosen, const fs::path& programFolder) {
    return saveBinImage(m_image, saveAsTarget(chosen), m_image.saveAsLength(),
                        programFolder / "tunes", m_links);
}

std::string EditorDocument::infoLabel(const char* separator, std::uint32_t length) const {
    // A document opened without a definition shows "no definition" in place of a definition path.
    return informationLabel(m_image.binPath(),
                            m_hasDefinition ? m_image.defPath() : "no definition", length,
                            separator);
}

} // namespace calvane
