#include "LinkList.h"

#include "PlainContainer.h"
#include "util/FileIO.h"
#include "util/Format.h"

namespace calvane {

namespace {
constexpr const char* kBinHeader = "EEC IV or V BINARY FILE";
constexpr const char* kDefHeader = "DEFINITION FILE";

TextGrid emptyLinkTable() {
    TextGrid table(2, 2, 1, 0);
    table.setCell(0, 0, kBinHeader);
    table.setCell(0, 1, kDefHeader);
    return table;
}
} // namespace

DefLinkList::DefLinkList() : m_table(emptyLinkTable()) {}

Status DefLinkList::LoadLinkList(const std::filesystem::path& file) {
    m_file = file;
    if (!fileExists(file)) {
        m_table = emptyLinkTable();
        return SaveLinkList();
    }
    auto bytes = readFileBytes(file);
    if (!bytes)
        return bytes.status();
    auto grid = decodeContainer(*bytes, file.string());
    if (!grid)
        return grid.status();
    if (grid->colCount() != 2)
        return Status::failure(file.string() + ": " + std::to_string(grid->colCount()) +
                               " columns instead of 2: not a link list");
    grid->setFixed(1, 0);
    m_table = std::move(*grid);
    if (m_table.rowCount() < 1)
        m_table = emptyLinkTable();
    return Status::success();
}

Status DefLinkList::SaveLinkList() const {
    return SaveLinkList(m_file);
}

Status DefLinkList::SaveLinkList(const std::filesystem::path& file) const {
    return writeFileAtomic(file, encodeContainer(m_table));
}

std::string DefLinkList::counterText() const {
    return "Link Files[" + std::to_string(linkRowCount()) + "]";
}

std::vector<std::string> DefLinkList::linkedDefs(const std::string& binPath) const {
    std::vector<std::string> defs;
    const std::string key = toUpper(binPath);
    for (int r = 1; r < m_table.rowCount(); ++r)
        if (toUpper(m_table.cell(r, 0)) == key)
            defs.push_back(m_table.cell(r, 1));
    return defs;
}

std::string DefLinkList::FindLinkedDef(const std::string& binPath) const {
    const auto defs = linkedDefs(binPath);
    return defs.empty() ? std::string(kNoLinkedDef) : defs.back();
}

bool DefLinkList::IsBinLinked(const std::string& binPath) const {
    return !linkedDefs(binPath).empty();
}

void DefLinkList::addLinkRow(const std::string& binPath, const std::string& defPath) {
    int row = m_table.rowCount();
    if (m_table.rowCount() == 2 && m_table.cell(1, 0).empty())
        row = 1;
    else
        m_table.appendRow();
    m_table.setCell(row, 0, binPath);
    m_table.setCell(row, 1, defPath);
}

Status DefLinkList::AddLink(const std::string& binPath, const std::string& defPath) {
    addLinkRow(binPath, defPath);
    return SaveLinkList();
}

} // namespace calvane
