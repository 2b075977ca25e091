#include "EditorDocument.h"

namespace calvane {

namespace fs = std::filesystem;

EditorDocument::LoadReport EditorDocument::load(const fs::path& bin, int byteConfig,
                                                const fs::path& linkListFile) {
    LoadReport report;
    auto image = BinImage::load(bin, byteConfig);
    if (!image) {
        report.failure = {LoadFailure::Kind::Bin, image.message()};
        return report;
    }
    DefLinkList links;
    auto linksLoaded = links.loadForOpening(linkListFile);
    if (!linksLoaded) {
        report.failure = {LoadFailure::Kind::LinkList, linksLoaded.message()};
        return report;
    }
    report.linkList = *linksLoaded;
    const std::string defPath = links.FindLinkedDef(bin.string());
    DefFile definition;
    auto defLoaded = LoadDefFile(definition, defPath);
    if (!defLoaded) {
        report.failure = {LoadFailure::Kind::Definition, defLoaded.message()};
        return report;
    }
    report.definition = *defLoaded;
    m_image = std::move(*image);
    m_image.setDefPath(defPath);
    m_links = std::move(links);
    m_definition = std::move(definition);
    m_loaded = true;
    return report;
}

Result<SaveReport> EditorDocument::save(const fs::path& programFolder) {
    return saveBinImage(m_image, saveBinTarget(programFolder, m_image.binPath()),
                        m_image.imageLength(), programFolder / "tunes", m_links);
}

Result<SaveReport> EditorDocument::saveAs(const fs::path& chosen, const fs::path& programFolder) {
    return saveBinImage(m_image, saveAsTarget(chosen), m_image.saveAsLength(),
                        programFolder / "tunes", m_links);
}

std::string EditorDocument::infoLabel(const char* separator, std::uint32_t length) const {
    return informationLabel(m_image.binPath(), m_image.defPath(), length, separator);
}

} // namespace calvane
