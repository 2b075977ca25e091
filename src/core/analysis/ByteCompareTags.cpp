#include "analysis/ByteCompareTags.h"

#include <algorithm>
#include <numeric>

namespace calvane::analysis {

namespace {

// The next offset at or after `k` that no earlier row has claimed; claimed offsets are
// skipped in bulk, so every offset is claimed once however much the rows overlap.
class UnclaimedOffsets {
public:
    explicit UnclaimedOffsets(std::size_t length) : m_next(length + 1) {
        std::iota(m_next.begin(), m_next.end(), std::size_t{0});
    }

    std::size_t from(std::size_t k) {
        std::size_t root = k;
        while (m_next[root] != root)
            root = m_next[root];
        while (m_next[k] != root) {
            const std::size_t up = m_next[k];
            m_next[k] = root;
            k = up;
        }
        return root;
    }

    void claim(std::size_t k) { m_next[k] = k + 1; }

private:
    std::vector<std::size_t> m_next; // the last entry (length) is never claimed
};

} // namespace

ContainingTags::ContainingTags(const DefFile& def, std::size_t length) : m_owner(length, -1) {
    UnclaimedOffsets unclaimed(length);
    for (int row = 1; row < def.cells().rowCount(); ++row) {
        const TagDef tag = def.readTagFields(row);
        if (tag.addr >= length)
            continue;
        const std::uint64_t end = std::min<std::uint64_t>(length, tag.addr + tag.extent());
        const int owner = static_cast<int>(m_names.size());
        bool claimedAny = false;
        for (std::size_t k = unclaimed.from(tag.addr); k < end; k = unclaimed.from(k)) {
            m_owner[k] = owner;
            unclaimed.claim(k);
            claimedAny = true;
        }
        if (claimedAny)
            m_names.push_back(tag.name);
    }
}

const std::string& ContainingTags::nameAt(std::size_t offset) const {
    static const std::string unknown = "Unknown Tag";
    if (offset >= m_owner.size() || m_owner[offset] < 0)
        return unknown;
    return m_names[static_cast<std::size_t>(m_owner[offset])];
}

} // namespace calvane::analysis
